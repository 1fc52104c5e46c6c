// The browser backend's page operations (platform/web/Dom.h) for its
// native build in the tests: elements are numbers with a little state, text
// measures by its length, and the page's clock runs only in harness::RunFor,
// which fires the timeouts that fall due, in order. The embedded resources
// are a few files held in memory (platform/ResourceStore.h).
#include "Harness.h"

#include "platform/ResourceStore.h"
#include "platform/web/Dom.h"

#include <map>
#include <string>

extern "C" void kv_timer(int id);

namespace {

web::Element nextElement = 1;
web::Element focused = 0;
double now = 0.0;
std::map<int, double> timeouts; // id -> when due

} // namespace

namespace web {

Element Create(Kind, Element) { return nextElement++; }
void Destroy(Element e)
{
    if (focused == e)
        focused = 0;
}
void SetBounds(Element, int, int, int, int) {}
void SetVisible(Element, bool) {}
void SetEnabled(Element, bool) {}
void SetText(Element, const String&) {}
void SetLayer(Element, int) {}
void SetBackground(Element, const String&) {}
void SetBorder(Element, const String&) {}
void SetFont(Element, const String&, int, bool, bool, const String&) {}
void SetCursor(Element, bool) {}
void SetAria(Element, const String&, const String&) {}
void Focus(Element e) { focused = e; }
void Blur(Element e)
{
    if (focused == e)
        focused = 0;
}
bool HasFocus(Element e) { return e != 0 && focused == e; }
void AppendAgain(Element) {}
void SetRange(Element, int, int, int, int, int, int) {}
bool PutPixels(Element, const std::uint8_t*, int, int, int, int, int, int, int, int) { return true; }
void ShowOnCanvas(Element, const PixelBuffer&, TRect, int, int) {}
double DeviceScale() { return 1.0; }
// Half the pixel height per character: enough to tell longer from shorter.
int MeasureText(const String& text, const String&, int pixelHeight, bool, bool)
{
    return static_cast<int>(text.size()) * pixelHeight / 2;
}
void PlaceInPage(Element, int, int) {}
void Announce(const String&) {}
void MarkFirstFrame() {}
void TickDone() {}
void EndPage() {}
void ShowPicturesSoon() {}
double Now() { return now; }
void StartTimeout(int id, double ms) { timeouts[id] = now + ms; }
void StopTimeout(int id) { timeouts.erase(id); }
void PlayWave(const std::int16_t*, int, int, int) {}
void StopWave() {}

} // namespace web

void harness::RunFor(double ms)
{
    const double end = now + ms;
    for (;;) {
        auto first = timeouts.end();
        for (auto it = timeouts.begin(); it != timeouts.end(); ++it)
            if (it->second <= end && (first == timeouts.end() || it->second < first->second))
                first = it;
        if (first == timeouts.end())
            break;
        const int id = first->first;
        now = first->second;
        timeouts.erase(first);
        kv_timer(id);
    }
    now = end;
}

namespace {

// A silent 8-bit mono recording under the program's name for its commentary.
const std::string& Recording()
{
    static const std::string wave = [] {
        const unsigned char bytes[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0,
                                       0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a',
                                       't', 'a', 4, 0, 0, 0, 128, 128, 128, 128};
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }();
    return wave;
}

const std::map<std::string, std::string>& Files()
{
    static const std::map<std::string, std::string> files{{"WAVE/SND_KOMENT", Recording()}};
    return files;
}

} // namespace

namespace platform {

std::optional<std::string> ResourceText(const std::string& path)
{
    const auto it = Files().find(path);
    return it == Files().end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::vector<std::string> ResourceNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& [path, bytes] : Files())
        if (path.rfind(folder + "/", 0) == 0)
            names.push_back(path.substr(folder.size() + 1));
    return names;
}

std::optional<std::uint32_t> ResourceSize(const std::string& path)
{
    const auto it = Files().find(path);
    return it == Files().end() ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(it->second.size()));
}

std::optional<std::span<const std::uint8_t>> ResourceBytes(const std::string& path)
{
    const auto it = Files().find(path);
    if (it == Files().end())
        return std::nullopt;
    return std::span(reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
}

} // namespace platform
