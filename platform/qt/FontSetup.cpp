#include "platform/qt/FontSetup.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QResource>

#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>
#include <system_error>

namespace platform {

namespace {

// The system's configuration folder: the first of FONTCONFIG_PATH, else
// where Debian's fontconfig keeps it. (fontconfig's own lookup of it would
// load the whole default configuration first.)
std::string SystemConfigurationFolder()
{
    const QByteArray path = qgetenv("FONTCONFIG_PATH");
    const qsizetype colon = path.indexOf(':');
    const QByteArray first = colon < 0 ? path : path.left(colon);
    return first.isEmpty() ? std::string("/etc/fonts") : first.toStdString();
}

std::string EscapedForXml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Whether a file of the system's configuration folder holds rules that act
// on the carried fonts. By the folder's numbering convention, 10-29 set
// rendering (smoothing, hinting, sub-pixel order), 50-59 load the user's and
// the local configuration and 90-99 synthesise styles; the rest list font
// folders or choose among installed fonts, of which there are none here.
bool ActsOnCarriedFonts(const std::string& name)
{
    if (name.size() < 8 || !std::isdigit(static_cast<unsigned char>(name[0]))
        || !std::isdigit(static_cast<unsigned char>(name[1])) || name[2] != '-' || !name.ends_with(".conf"))
        return false;
    const int number = (name[0] - '0') * 10 + (name[1] - '0');
    return (number >= 10 && number <= 29) || (number >= 50 && number <= 59) || number >= 90;
}

// The configuration's numbers ("1.2") are read with the decimal point of
// the reading thread's locale, and Qt sets the user's locale (a decimal
// comma in Czech) on the main thread while this thread reads: the number
// was refused now and then. This thread reads in C, whatever the others do.
class ReadInCLocale {
public:
    ReadInCLocale() : c_(newlocale(LC_ALL_MASK, "C", nullptr)), previous_(c_ ? uselocale(c_) : nullptr) {}
    ~ReadInCLocale()
    {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    ReadInCLocale(const ReadInCLocale&) = delete;
    ReadInCLocale& operator=(const ReadInCLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

// The system's configuration without its font folders (see FontSetup.h).
// Falls back to the whole system configuration if this cannot be set up.
void ReadConfiguration()
{
    const ReadInCLocale inC;
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        FcInit();
        return;
    }
    const std::string rules = SystemConfigurationFolder() + "/conf.d";
    std::vector<std::string> files;
    // POSIX rather than std::filesystem, whose code would be paged in for this alone.
    if (DIR* folder = opendir(rules.c_str())) {
        while (const dirent* entry = readdir(folder))
            if (ActsOnCarriedFonts(entry->d_name))
                files.push_back(rules + "/" + entry->d_name);
        closedir(folder);
    }
    // In the order the folder itself would be read.
    std::sort(files.begin(), files.end());
    std::string text = "<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n";
    for (const std::string& file : files)
        text += "  <include ignore_missing=\"yes\">" + EscapedForXml(file) + "</include>\n";
    text += "  <cachedir>/var/cache/fontconfig</cachedir>\n"
            "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
            "</fontconfig>\n";
    FcConfig* config = files.empty() ? nullptr : FcConfigCreate();
    const bool ready = config
                       && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue)
                       && FcConfigSetCurrent(config);
    if (config)
        FcConfigDestroy(config); // the current configuration keeps a reference of its own
    if (!ready)
        FcInit();
}

} // namespace

FontConfigurationReader::FontConfigurationReader()
{
    try {
        thread_ = std::thread(ReadConfiguration);
    } catch (const std::system_error&) {
        ReadConfiguration();
    }
}

void FontConfigurationReader::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

void RegisterCarriedFonts()
{
    // Registered from the program image itself: the font data is neither
    // copied nor unpacked (fontconfig still reads each font through once,
    // for its character coverage).
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& name : fonts.entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String(".ttf")))
            continue;
        const QResource font(fonts.filePath(name));
        if (font.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
        else
            QFontDatabase::addApplicationFont(font.fileName());
    }
}

} // namespace platform
