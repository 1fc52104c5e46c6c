// The fonts behind every text the program draws: the font configuration,
// read beside Qt's connection to the display, and the fonts carried in the
// program image.
//
// Unlike a Qt program's default, the configuration holds only the carried
// fonts. Every text the program shows is set in them (they are why it
// measures the same on every machine), so of the system's configuration
// only the rules that act on them are read: rendering (hinting, smoothing,
// sub-pixel order), the user's and the local configuration, and style
// synthesis; not its font folders, nor its choices among installed fonts. Qt's font database then lists three fonts instead
// of every installed one, matching a font compares against those alone, and
// the installed fonts' caches are never mapped. A configuration the user
// names in FONTCONFIG_FILE is used as it stands.
#pragma once

#include <thread>

namespace platform {

// Reads the font configuration on a thread of its own from construction;
// Wait() returns once it is in place. Without a spare thread it is read
// while constructing.
class FontConfigurationReader {
public:
    FontConfigurationReader();
    ~FontConfigurationReader() { Wait(); }
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;
    void Wait();

private:
    std::thread thread_;
};

// Registers the fonts carried in the program image with Qt (once the
// application object exists and the configuration is read).
void RegisterCarriedFonts();

} // namespace platform
