// The window on high-density screens: when it is scaled, and how text in
// a bitmap-only font is drawn on a scaled device.
#include "platform/qt/ScaledText.h"
#include "platform/qt/ScreenScaling.h"
#include "platform/qt/X11.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>

namespace {

TEST(ScreenScaling, DesktopResolutionAndTheUsersQtVariablesDecide)
{
    struct Case {
        int dpi;
        const char* enable;
        const char* factors;
        bool scaled;
    } const cases[] = {
        {0, nullptr, nullptr, false},   {96, nullptr, nullptr, false},  {120, nullptr, nullptr, false},
        {143, nullptr, nullptr, false}, {144, nullptr, nullptr, true},  {192, nullptr, nullptr, true},
        {192, "0", nullptr, false},     {96, "1", nullptr, true},       {192, "", nullptr, true},
        {96, nullptr, "1.5", true},     {96, nullptr, "", false},       {192, "0", "2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ScaleByScreen({c.dpi, c.enable, c.factors}), c.scaled)
            << c.dpi << " dpi, QT_ENABLE_HIGHDPI_SCALING=" << (c.enable ? c.enable : "(unset)")
            << ", QT_SCREEN_SCALE_FACTORS=" << (c.factors ? c.factors : "(unset)");
}

TEST(ScreenScaling, XftDpiIsReadAsQtReadsIt)
{
    struct Case {
        const char* resources;
        int dpi;
    } const cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},              // no final newline
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the later line wins
        {"Xft.dpi:\t144.5\n", 0},           // not a whole number
        {"Xft.dpi:\t\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpiX:\t192\n", 0},
        {"xft.dpi:\t192\n", 0},
        {"Xft.dpi:\t99999999999999\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::XftDpiOf(c.resources), c.dpi) << '"' << c.resources << '"';
}

TEST(ScreenScaling, FormsTooLargeForTheMonitorAreScaledDownToFit)
{
    struct Case {
        int width, height;
        double screenFactor;
        double fit;
    } const cases[] = {
        {1280, 1024, 1.0, 1.0},   {800, 600, 1.0, 1.0},   // fits exactly
        {640, 480, 1.0, 0.8},     {1024, 600, 1.5, 0.666}, // a netbook at 144 dpi
        {1920, 1080, 1.5, 1.0},   {1366, 768, 2.0, 0.64},  // 1366 / 1600, 768 / 1200
        {0, 0, 1.0, 1.0},                                 // no monitor known
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(platform::FitFactor(c.width, c.height, c.screenFactor, 800, 600), c.fit)
            << c.width << "x" << c.height << " at " << c.screenFactor;
}

TEST(ScreenScaling, TheProgramGoesToThePrimaryMonitorElseThePointersElseTheFirst)
{
    const std::vector<x11::Monitor> two = {{"left", 0, 0, 1024, 768}, {"right", 1024, 0, 1024, 768}};
    struct Case {
        int primary, pointerX, pointerY;
        const char* chosen;
    } const cases[] = {
        {1, 10, 10, "right"}, {0, 1500, 10, "left"},    // the primary, wherever the pointer is
        {-1, 1500, 10, "right"}, {-1, 1023, 767, "left"}, {-1, 1024, 0, "right"},
        {-1, -1, -1, "left"}, {-1, 5000, 10, "left"},     // no pointer on any: the first
    };
    for (const Case& c : cases) {
        const x11::Monitor* m = x11::ChooseMonitor(two, c.primary, c.pointerX, c.pointerY);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, c.chosen) << c.primary << " " << c.pointerX << "," << c.pointerY;
    }
    EXPECT_EQ(x11::ChooseMonitor({}, -1, 0, 0), nullptr);
}

// The bitmap-only face of the captions, at its stored 11 px.
QFont CaptionFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// `draw` at 1× and on a device at `scale`; the second shrunk back by
// taking each block's top-left pixel.
template <class Draw> std::pair<QImage, QImage> AtOneAndAtScale(int scale, QSize size, Draw draw)
{
    std::pair<QImage, QImage> result;
    for (int s : {1, scale}) {
        QImage image(size * s, QImage::Format_RGB32);
        image.setDevicePixelRatio(s);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(CaptionFont());
            painter.setPen(Qt::black);
            draw(painter, QRect(QPoint(0, 0), size));
        }
        image.setDevicePixelRatio(1);
        (s == 1 ? result.first : result.second) = image;
    }
    return result;
}

// Each pixel of `small` is a scale×scale block of `large`.
bool PixelsScaledUp(const QImage& small, const QImage& large, int scale)
{
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            if (large.pixel(x, y) != small.pixel(x / scale, y / scale))
                return false;
    return true;
}

bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb())
                return true;
    return false;
}

TEST(ScaledText, BitmapFontCaptionsAreTheLayoutsPixelsScaledUp)
{
    ASSERT_EQ(QFontInfo(CaptionFont()).family(), QStringLiteral("MS Sans Serif"));
    for (int scale : {2, 3}) {
        // A label's text.
        auto [one, scaled] = AtOneAndAtScale(scale, {90, 16}, [](QPainter& p, const QRect& r) {
            platform::DrawText(p, r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Rychlost animace"));
        });
        EXPECT_TRUE(PixelsScaledUp(one, scaled, scale)) << "label at " << scale << "x";
        // A button's caption, as the widgets' style draws it.
        const std::unique_ptr<QStyle> style(platform::CreateWidgetStyle());
        std::tie(one, scaled) = AtOneAndAtScale(scale, {75, 25}, [&](QPainter& p, const QRect& r) {
            style->drawItemText(&p, r, Qt::AlignCenter, QPalette(), true, QStringLiteral("Start"), QPalette::ButtonText);
        });
        EXPECT_TRUE(PixelsScaledUp(one, scaled, scale)) << "button caption at " << scale << "x";
        // Some ink at all: an empty drawing would pass the comparisons.
        EXPECT_TRUE(HasInk(one)) << "nothing drawn";
    }
}

} // namespace
