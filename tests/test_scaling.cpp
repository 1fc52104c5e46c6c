// The window on high-density screens: when it is scaled, how text in a
// bitmap-only font is drawn on a scaled device, which monitors the one
// window covers, and a form drawn at a scale of its own.
#include "platform/qt/ScaledText.h"
#include "platform/qt/ScaledView.h"
#include "platform/qt/ScreenPlacement.h"
#include "platform/qt/ScreenScaling.h"
#include "platform/qt/X11.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>
#include <functional>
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

TEST(ScreenScaling, TheUsersScreenFactorForTheProgramsMonitorIsReadAsQtReadsIt)
{
    struct Case {
        const char* factors;
        const char* monitor;
        bool first;
        double factor;
    } const cases[] = {
        {"2", "DP-1", true, 2},
        {"1.5;1", "DP-1", true, 1.5},
        {"1.5;3", "HDMI-1", false, 0},           // the second screen's is not ours
        {"HDMI-1=3;DP-1=1.25", "DP-1", false, 1.25}, // by name, wherever it is
        {"HDMI-1=3,DP-1=1.25", "DP-1", true, 1.25},
        {"HDMI-1=3", "DP-1", true, 0},           // named, but not ours
        {"HDMI-1=3;2", "DP-1", true, 2},         // bare ones count on their own
        {"DP-1=x", "DP-1", true, 0},
        {"-2", "DP-1", true, 0},
        {"0", "DP-1", true, 0},
        {"nan", "DP-1", true, 0},
        {"inf", "DP-1", true, 0},
        {";;", "DP-1", true, 0},
        {"=2", "", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(platform::UserScreenFactor(c.factors, c.monitor, c.first), c.factor)
            << '"' << c.factors << "\" for " << c.monitor << (c.first ? " (first)" : "");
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

TEST(ScreenScaling, FormsGetTheDensitysFactorLoweredToFit)
{
    struct Case {
        int dpi;
        const char* enable;
        int width, height;
        double perPixel;
    } const cases[] = {
        {96, nullptr, 1280, 1024, 1.0},  {144, nullptr, 1920, 1080, 1.5},
        {144, nullptr, 1024, 768, 1.5 * 0.853},  // the projector's mode while running
        {144, nullptr, 1024, 600, 1.5 * 0.666},  {96, nullptr, 640, 480, 0.8},
        {192, "0", 1280, 1024, 1.0},     {192, "0", 640, 480, 0.8},  // never scaled, but fitted
        {120, nullptr, 800, 600, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(platform::FormPixelsPerPixel({c.dpi, c.enable, nullptr}, c.width, c.height, 800, 600), c.perPixel, 1e-12)
            << c.dpi << " dpi on " << c.width << "x" << c.height;
}

TEST(ScreenScaling, TheWindowCoversTheProgramsMonitorAndEveryMirrorOfIt)
{
    struct Case {
        const char* what;
        std::vector<x11::Monitor> monitors;
        int chosen;
        x11::Monitor cover;
        std::vector<int> shown, edges; // edges: top, bottom, left, right
    } const cases[] = {
        {"one monitor", {{"A", 0, 0, 1920, 1080, 0}}, 0, {"A", 0, 0, 1920, 1080, 0}, {0}, {0, 0, 0, 0}},
        {"side by side", {{"A", 0, 0, 1024, 768, 0}, {"B", 1024, 0, 1024, 768, 1}}, 1,
         {"B", 1024, 0, 1024, 768, 1}, {1}, {1, 1, 1, 1}},
        {"a larger mirror", {{"A", 0, 0, 1024, 768, 0}, {"B", 0, 0, 1280, 1024, 1}}, 0,
         {"A", 0, 0, 1280, 1024, 0}, {0, 1}, {0, 1, 0, 1}},
        {"a smaller mirror, chosen the larger", {{"A", 0, 0, 1024, 768, 0}, {"B", 0, 0, 1280, 1024, 1}}, 1,
         {"B", 0, 0, 1280, 1024, 1}, {0, 1}, {1, 1, 1, 1}},
        {"a mirror beside a third", {{"A", 0, 0, 1024, 768, 0}, {"B", 0, 0, 1280, 1024, 1}, {"C", 1280, 0, 800, 600, 2}},
         0, {"A", 0, 0, 1280, 1024, 0}, {0, 1}, {0, 1, 0, 1}},
        {"touching edges only", {{"A", 0, 0, 1024, 768, 0}, {"B", 0, 768, 1024, 768, 1}}, 0,
         {"A", 0, 0, 1024, 768, 0}, {0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const x11::ProgramOutputs o = x11::OutputsShowing(c.monitors, c.monitors[static_cast<std::size_t>(c.chosen)]);
        EXPECT_EQ(o.monitor.name, c.monitors[static_cast<std::size_t>(c.chosen)].name) << c.what;
        EXPECT_EQ(std::vector<int>({o.cover.x, o.cover.y, o.cover.width, o.cover.height}),
                  std::vector<int>({c.cover.x, c.cover.y, c.cover.width, c.cover.height}))
            << c.what;
        EXPECT_EQ(o.shown, c.shown) << c.what;
        EXPECT_EQ(o.edges, c.edges) << c.what;
    }
}

TEST(ScreenScaling, WhatTheWindowLeavesOfTheMirrorsIsFilledInBands)
{
    using A = x11::Area;
    const A cover{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        A window;
        std::vector<A> bands;
    } const cases[] = {
        {"all of it", {0, 0, 1280, 1024}, {}},
        {"the smaller mirror", {0, 0, 1024, 768}, {{0, 768, 1280, 256}, {1024, 0, 256, 768}}},
        {"centred in it", {128, 128, 1024, 768}, {{0, 0, 1280, 128}, {0, 896, 1280, 128}, {0, 128, 128, 768}, {1152, 128, 128, 768}}},
        {"beyond it on the left", {-100, 0, 1100, 1024}, {{1000, 0, 280, 1024}}},
        {"elsewhere", {2000, 0, 800, 600}, {{0, 0, 1280, 1024}}},
    };
    for (const Case& c : cases) {
        const std::vector<A> bands = x11::Uncovered(cover, c.window);
        ASSERT_EQ(bands.size(), c.bands.size()) << c.what;
        for (std::size_t i = 0; i < bands.size(); ++i)
            EXPECT_EQ(std::vector<int>({bands[i].x, bands[i].y, bands[i].width, bands[i].height}),
                      std::vector<int>({c.bands[i].x, c.bands[i].y, c.bands[i].width, c.bands[i].height}))
                << c.what << ", band " << i;
    }
}

// The main window (800x600) centred on monitors of every size and density:
// its top-left on the device pixel that splits the remainder as at 96 dpi
// (the smaller half left and above), a plain child where whole logical
// pixels reach that pixel, else drawn through the view shifted there.
TEST(ScreenPlacement, TheMainWindowIsCentredToTheDevicePixelAtEveryFactor)
{
    struct Case {
        QRectF monitor; // device pixels
        double ratio, scale;
        int left, top; // device pixels
        bool plain;
    } const cases[] = {
        {{0, 0, 1280, 1024}, 1, 1, 240, 212, true},
        {{0, 0, 801, 601}, 1, 1, 0, 0, true},              // an odd remainder: the pixel goes right and below
        {{1024, 0, 1024, 768}, 1, 1, 1024 + 112, 84, true}, // the right one of two
        {{0, 0, 1920, 1080}, 1.5, 1, 360, 90, true},        // 144 dpi
        {{0, 0, 1920, 1080}, 1.75, 1, 260, 15, false},      // 168 dpi: 148.57 logical pixels
        {{0, 0, 2560, 1600}, 1.75, 1, 580, 275, false},
        {{0, 0, 1920, 1200}, 1.75, 1, 260, 75, false},
        {{0, 0, 2560, 1440}, 2, 1, 480, 120, true},         // 192 dpi
        {{0, 0, 1920, 1200}, 2, 1, 160, 0, true},           // 240 dpi, lowered to fit
        {{0, 0, 1366, 768}, 1.25, 1, 183, 9, false},        // a user's QT_SCALE_FACTOR
        {{0, 0, 640, 480}, 1, 0.8, 0, 0, false},            // drawn smaller
        {{0, 0, 1024, 768}, 1.5, 0.853, 0, 0, false},       // a projector's mode while running at 144 dpi
        {{0, 0, 1366, 768}, 1, 1.1, 243, 54, false},        // 880x660
        {{0, 0, 700, 500}, 1, 1, -50, -50, true},           // larger than the monitor
        {{0, 0, 799, 599}, 1, 1, -1, -1, true},
    };
    for (const Case& c : cases) {
        const platform::HostedPlace place = platform::CentreOnMonitor(c.monitor, QSize(800, 600), c.ratio, c.scale);
        const auto where = [&] {
            return ::testing::Message() << c.monitor.width() << "x" << c.monitor.height() << "+" << c.monitor.left()
                                        << " at " << c.ratio << " x " << c.scale;
        };
        EXPECT_NEAR(place.at.x() * c.ratio, c.left, 1e-9) << where();
        EXPECT_NEAR(place.at.y() * c.ratio, c.top, 1e-9) << where();
        EXPECT_EQ(place.scale, c.scale) << where();
        if (c.plain)
            EXPECT_EQ(place.bounds, place.at.toPoint()) << where();
        else
            EXPECT_EQ(place.bounds, QPoint(0, 0)) << where();
        // PlaceInSurround makes a plain child of exactly these places.
        const bool whole = place.at.x() == std::floor(place.at.x()) && place.at.y() == std::floor(place.at.y());
        EXPECT_EQ(whole && place.scale == 1, c.plain) << where();
    }
}

// A surround with a form of 200x100 holding a button at its bottom right.
struct SurroundWithForm {
    QWidget surround;
    QWidget* form = new QWidget(&surround);
    QPushButton* button = new QPushButton(QStringLiteral("Start"), form);
    int clicks = 0;

    SurroundWithForm()
    {
        surround.resize(400, 300);
        surround.setPalette(QPalette(Qt::black));
        surround.setAutoFillBackground(true);
        form->resize(200, 100);
        form->setPalette(QPalette(QColor(247, 247, 239)));
        form->setAutoFillBackground(true);
        button->setGeometry(150, 70, 40, 20);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        surround.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&surround));
    }
    QImage Shot() { return surround.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The widget of the surround under a point, and the point in its own coordinates.
    void ClickAt(QPoint at)
    {
        QWidget* under = surround.childAt(at);
        ASSERT_NE(under, nullptr) << at.x() << "," << at.y();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&surround, at));
    }
};

TEST(ScaledView, AFormDrawnSmallerTakesItsClicksWhereTheyAreShownAndComesBackWhole)
{
    SurroundWithForm s;
    const QRgb face = qRgb(247, 247, 239), black = qRgb(0, 0, 0);
    // At 0.8 with a place of half a pixel: 160x80 from (20.5, 30).
    platform::PlaceInSurround(&s.surround, s.form, QPointF(20.5, 30), 0.8, Qt::black);
    QImage shot = s.Shot();
    EXPECT_EQ(shot.pixel(19, 60), black);
    EXPECT_EQ(shot.pixel(22, 31), face);
    EXPECT_EQ(shot.pixel(178, 108), face);
    EXPECT_EQ(shot.pixel(182, 60), black) << "the form is drawn at its full size";
    EXPECT_EQ(shot.pixel(100, 112), black);
    // The button at (150..190, 70..90) of the form shows at 140.5..172.5, 86..102.
    s.ClickAt(QPoint(156, 94));
    EXPECT_EQ(s.clicks, 1);
    s.ClickAt(QPoint(130, 94)); // left of the button as shown, on it in the form's own pixels
    EXPECT_EQ(s.clicks, 1);
    // A scale above one, as a density raised while running asks.
    platform::PlaceInSurround(&s.surround, s.form, QPointF(50, 75), 1.5, Qt::black);
    shot = s.Shot();
    EXPECT_EQ(shot.pixel(51, 76), face);
    EXPECT_EQ(shot.pixel(348, 223), face);
    EXPECT_EQ(shot.pixel(352, 150), black);
    s.ClickAt(QPoint(50 + 170 * 3 / 2, 75 + 80 * 3 / 2));
    EXPECT_EQ(s.clicks, 2);
    // Back at 1: a plain child of the surround again, at its place.
    platform::PlaceInSurround(&s.surround, s.form, QPointF(100, 100), 1, Qt::black);
    QApplication::processEvents();
    EXPECT_EQ(s.form->parentWidget(), &s.surround);
    EXPECT_EQ(s.form->graphicsProxyWidget(), nullptr);
    EXPECT_TRUE(s.form->isVisible());
    EXPECT_EQ(s.form->geometry(), QRect(100, 100, 200, 100));
    s.ClickAt(QPoint(100 + 170, 100 + 80));
    EXPECT_EQ(s.clicks, 3);
}

// A place between pixels (the main window centred at 1.75): the form starts
// at the first pixel whose centre it covers, at 1 as drawn larger, and a
// click lands on what is shown there.
TEST(ScaledView, AFormPlacedBetweenPixelsStartsWhereItWasPlaced)
{
    SurroundWithForm s;
    const QRgb face = qRgb(247, 247, 239), black = qRgb(0, 0, 0);
    for (double scale : {1.0, 1.5}) {
        platform::PlaceInSurround(&s.surround, s.form, QPointF(10.75, 20.75), scale, Qt::black);
        const QImage shot = s.Shot();
        const int right = int(std::floor(10.75 + 200 * scale + 0.5)) - 1;
        const int bottom = int(std::floor(20.75 + 100 * scale + 0.5)) - 1;
        EXPECT_EQ(shot.pixel(10, 50), black) << scale;
        EXPECT_EQ(shot.pixel(11, 50), face) << scale;
        EXPECT_EQ(shot.pixel(50, 20), black) << scale;
        EXPECT_EQ(shot.pixel(50, 21), face) << scale;
        EXPECT_EQ(shot.pixel(right, 50), face) << scale;
        EXPECT_EQ(shot.pixel(right + 1, 50), black) << scale;
        EXPECT_EQ(shot.pixel(50, bottom), face) << scale;
        EXPECT_EQ(shot.pixel(50, bottom + 1), black) << scale;
    }
    const int before = s.clicks;
    // The button's top-left pixel as shown at 1.5: (150, 70) of the form.
    s.ClickAt(QPoint(int(10.75 + 150 * 1.5) + 1, int(20.75 + 70 * 1.5) + 1));
    EXPECT_EQ(s.clicks, before + 1);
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

// The rightmost column of `image` with ink, -1 for none.
int InkRight(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != QColor(Qt::white).rgb())
                return x;
    return -1;
}

// At 1.5 (144 dpi) no caption is resampled: it is the outline face drawn
// at the device's pixels, as drawing that face directly gives, condensed
// where it runs wider than the bitmap face, so that it ends where the
// bitmap face's caption would ("Rychlost animace" would outrun its label).
TEST(ScaledText, BetweenWholeFactorsCaptionsAreSetInTheOutlineFaceAtTheDevicesPixels)
{
    QFont outline = CaptionFont();
    outline.setFamily(QString::fromLatin1(platform::kOutlineFace));
    ASSERT_EQ(QFontInfo(outline).family(), QString::fromLatin1(platform::kOutlineFace));
    // The outline face for a text, condensed to the bitmap face's width.
    const auto condensedFor = [&](const QString& text) {
        const qreal planned = QFontMetricsF(CaptionFont()).horizontalAdvance(text);
        const qreal wide = QFontMetricsF(outline).horizontalAdvance(text);
        EXPECT_GT(wide, planned) << "a caption that needs condensing: " << text.toStdString();
        QFont condensed = outline;
        condensed.setStretch(int(100 * planned / wide));
        return condensed;
    };
    const qreal planned = QFontMetricsF(CaptionFont()).horizontalAdvance(QStringLiteral("Rychlost animace"));
    // Above 1 as a high-density screen's back buffer is; below, as the view
    // that draws a form smaller does (Qt takes no image below 1).
    const auto at = [](qreal scale, QSize size, const QFont& font, const std::function<void(QPainter&, const QRect&)>& draw) {
        QImage image((QSizeF(size) * scale).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(std::max<qreal>(scale, 1));
        image.fill(Qt::white);
        QPainter painter(&image);
        if (scale < 1)
            painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
        return image;
    };
    const std::unique_ptr<QStyle> style(platform::CreateWidgetStyle());
    for (qreal scale : {1.5, 1.25, 0.8}) {
        const auto label = [](QPainter& p, const QRect& r) {
            platform::DrawText(p, r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Rychlost animace"));
        };
        const auto plainLabel = [](QPainter& p, const QRect& r) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Rychlost animace"));
        };
        const QImage drawn = at(scale, {90, 16}, CaptionFont(), label);
        EXPECT_EQ(drawn, at(scale, {90, 16}, condensedFor(QStringLiteral("Rychlost animace")), plainLabel))
            << "label at " << scale;
        EXPECT_TRUE(HasInk(drawn));
        EXPECT_LT(InkRight(drawn), int(std::ceil(planned * scale))) << "label at " << scale;
        const auto caption = [&](QPainter& p, const QRect& r) {
            style->drawItemText(&p, r, Qt::AlignCenter, QPalette(), true, QStringLiteral("Start"), QPalette::ButtonText);
        };
        const auto plainCaption = [](QPainter& p, const QRect& r) { p.drawText(r, Qt::AlignCenter, QStringLiteral("Start")); };
        EXPECT_EQ(at(scale, {75, 25}, CaptionFont(), caption),
                  at(scale, {75, 25}, condensedFor(QStringLiteral("Start")), plainCaption))
            << "button caption at " << scale;
        // One narrower in the outline face keeps its width.
        const auto value = [](QPainter& p, const QRect& r) {
            platform::DrawText(p, r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("0 km/h"));
        };
        const auto plainValue = [](QPainter& p, const QRect& r) {
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("0 km/h"));
        };
        EXPECT_EQ(at(scale, {40, 16}, CaptionFont(), value), at(scale, {40, 16}, outline, plainValue))
            << "value at " << scale;
    }
}

// A slider's picture as the widgets' style (or `style`) draws it on a device
// at `scale`, its top-left `shift` logical pixels into it. Fusion's pixmap
// cache is emptied first: Qt 6.4's Fusion draws the marks in another
// colour when the groove's highlight is not yet cached.
QImage SliderPicture(const QStyle& style, QSize size, int minimum, int maximum, int interval, qreal scale, qreal shift = 0)
{
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.palette = style.standardPalette();
    option.orientation = Qt::Horizontal;
    option.minimum = minimum;
    option.maximum = maximum;
    option.sliderPosition = option.sliderValue = minimum;
    option.tickInterval = interval;
    option.tickPosition = QSlider::TicksBelow;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    QImage image((QSizeF(size.width() + 2, size.height()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(option.palette.window().color());
    QPixmapCache::clear();
    {
        QPainter painter(&image);
        painter.translate(shift, 0);
        style.drawComplexControl(QStyle::CC_Slider, &option, &painter);
    }
    image.setDevicePixelRatio(1);
    return image;
}

// The runs of `colour` along one device row: where each starts and how wide.
std::vector<std::pair<int, int>> RunsAlong(const QImage& image, int y, QRgb colour)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != colour)
            continue;
        const int start = x;
        while (x < image.width() && image.pixel(x, y) == colour)
            ++x;
        runs.emplace_back(start, x - start);
    }
    return runs;
}

// Between whole factors the tick marks are evenly spaced at the device's
// pixels: where the gap (the slider's travel, its width less the handle's
// length, per tick) comes to whole device pixels every gap is that, else
// each is one of the two whole numbers beside it; all marks are as wide,
// the first where Fusion's is. At whole factors they are Fusion's own,
// pixel for pixel.
TEST(ScaledStyle, SliderTickMarksAreEvenlySpacedBetweenWholeFactors)
{
    const std::unique_ptr<QStyle> style(platform::CreateWidgetStyle());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    const int length = style->pixelMetric(QStyle::PM_SliderLength);
    const int reach = style->pixelMetric(QStyle::PM_SliderTickmarkOffset);
    ASSERT_GE(reach, 2);
    struct Case {
        const char* what;
        QSize size;
        int minimum, maximum, interval;
    } const cases[] = {
        {"the v0 and a sliders", {150, 45}, -20, 20, 2},
        {"the speed slider", {105, 33}, 0, 2, 1},
        {"a travel of 8 pixels a tick", {95, 45}, 0, 10, 1},
        {"a last step one past the end", {95, 45}, 0, 9, 2},   // and a mark at 9
        {"a last step further past it", {95, 45}, 0, 10, 3},   // none at 10
    };
    for (const Case& c : cases) {
        // The marks along a row in their middle, in their colour where the
        // first one's middle is.
        const auto marksOf = [&](const QStyle& drawing, qreal scale, qreal shift) {
            const QImage image = SliderPicture(drawing, c.size, c.minimum, c.maximum, c.interval, scale, shift);
            const int row = int((c.size.height() - 1 - reach / 2.0) * scale);
            const QRgb colour = image.pixel(int((shift + length / 2 + 0.5) * scale), row);
            return colour == image.pixel(0, row) ? std::vector<std::pair<int, int>>() : RunsAlong(image, row, colour);
        };
        // As many as Fusion draws at 1x.
        const std::size_t ticks = marksOf(*fusion, 1, 0).size();
        ASSERT_GE(ticks, 3u) << c.what;
        for (qreal scale : {1.5, 1.25, 1.75}) {
            for (qreal shift : {0.0, 0.5}) {
                const auto where = [&] { return ::testing::Message() << c.what << " at " << scale << ", shifted " << shift; };
                const auto marks = marksOf(*style, scale, shift);
                ASSERT_EQ(marks.size(), ticks) << where();
                // Where the travel comes to a whole number of device pixels
                // a tick, every gap is that; else one of the two beside it.
                const double gap = double(c.size.width() - length) * c.interval / (c.maximum - c.minimum) * scale;
                for (std::size_t i = 1; i < marks.size(); ++i) {
                    const int step = marks[i].first - marks[i - 1].first;
                    const bool last = i + 1 == marks.size() && (c.maximum - c.minimum) % c.interval != 0;
                    if (last)
                        EXPECT_LT(step, int(std::ceil(gap)) + 1) << where() << ": the maximum's mark comes sooner";
                    else if (gap == std::floor(gap))
                        EXPECT_EQ(step, int(gap)) << where() << ", gap " << i;
                    else
                        EXPECT_TRUE(step == int(std::floor(gap)) || step == int(std::ceil(gap)))
                            << where() << ", gap " << i << " is " << step << " for " << gap;
                    EXPECT_EQ(marks[i].second, marks[0].second) << where() << ", mark " << i;
                }
                // Where Fusion's first mark's middle is.
                const double first = (shift + length / 2 + 0.5) * scale;
                EXPECT_LE(std::abs(marks[0].first + marks[0].second / 2.0 - first), 1.0) << where();
            }
        }
        for (qreal scale : {1.0, 2.0})
            EXPECT_EQ(SliderPicture(*style, c.size, c.minimum, c.maximum, c.interval, scale),
                      SliderPicture(*fusion, c.size, c.minimum, c.maximum, c.interval, scale))
                << c.what << " at " << scale;
    }
}

} // namespace
