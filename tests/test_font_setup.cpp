// The program's font configuration: only the carried fonts, rendered as the
// system's own configuration would render them.
#include "platform/Application.h"

#include <QFontDatabase>
#include <QResource>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

namespace {

// The rendering settings a configuration gives a family's regular or bold
// face, as Qt reads them when it sets up a font engine.
struct Rendering {
    // A setting the match does not supply stays -1. Fontconfig's own values start at 0, so "not
    // set" remains distinct from "switched off".
    int antialias = -1, hinting = -1, autohint = -1, hintStyle = -1, rgba = -1, lcdFilter = -1, embolden = -1;
    bool operator==(const Rendering&) const = default;
};

// GoogleTest prints both sides of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& out, const Rendering& r)
{
    return out << "antialias " << r.antialias << " hinting " << r.hinting << " autohint " << r.autohint << " hintstyle "
               << r.hintStyle << " rgba " << r.rgba << " lcdfilter " << r.lcdFilter << " embolden " << r.embolden;
}

// Asks the given configuration for its best match for the family and weight at 13 pixels, then
// reads the settings off that match. A null config means the program's current configuration.
Rendering RenderingOf(FcConfig* config, const char* family, int weight)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 13);
    // The configuration's rules go first, and the defaults then fill in only what is still unset.
    // FcFontMatch expects a pattern prepared by both steps.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // The match is a pattern of its own, so the request can go now; the match is destroyed once
    // its values are read.
    FcPatternDestroy(pattern);
    Rendering r;
    if (!match)
        return r;
    FcChar8* matched = nullptr;
    // Fontconfig returns the nearest font even when the family is missing, so the name has to be
    // checked. The string belongs to the match and must be read before that is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched) != FcResultMatch || std::string(reinterpret_cast<char*>(matched)) != family)
        ADD_FAILURE() << family << " matched another family";
    FcBool b = FcFalse;
    if (FcPatternGetBool(match, FC_ANTIALIAS, 0, &b) == FcResultMatch) r.antialias = b;
    if (FcPatternGetBool(match, FC_HINTING, 0, &b) == FcResultMatch) r.hinting = b;
    if (FcPatternGetBool(match, FC_AUTOHINT, 0, &b) == FcResultMatch) r.autohint = b;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &b) == FcResultMatch) r.embolden = b;
    FcPatternGetInteger(match, FC_HINT_STYLE, 0, &r.hintStyle);
    FcPatternGetInteger(match, FC_RGBA, 0, &r.rgba);
    FcPatternGetInteger(match, FC_LCD_FILTER, 0, &r.lcdFilter);
    FcPatternDestroy(match);
    return r;
}

} // namespace

TEST(FontSetup, QtListsOnlyTheCarriedFonts)
{
    ASSERT_TRUE(Application->Initialized());
    QStringList families = QFontDatabase::families();
    // Qt's own names for the generic families stand for whatever matches.
    families.removeIf([](const QString& f) { return f == u"Monospace" || f == u"Sans Serif" || f == u"Serif"; });
    // Sorted, so the comparison does not depend on the order in which Qt lists the families.
    families.sort();
    EXPECT_EQ(families.join(u'|').toStdString(), "Kvarlet Sans|MS Sans Serif");
    EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("Kvarlet Sans")).contains(QStringLiteral("Bold")));
}

TEST(FontSetup, CarriedFontsRenderAsTheWholeSystemConfigurationSays)
{
    ASSERT_TRUE(Application->Initialized());
    // The whole system configuration, with the carried fonts added as files.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This loads a separate configuration without making it current, so null still selects the
    // program's own one below.
    FcConfig* system = FcInitLoadConfigAndFonts();
    ASSERT_NE(system, nullptr);
    for (const char* name : {"KvarletSans-Regular.ttf", "KvarletSans-Bold.ttf", "ms_sans_serif.ttf"}) {
        const QResource font(QStringLiteral(":/fonts/") + QLatin1String(name));
        ASSERT_TRUE(font.isValid()) << name;
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(font.data()), font.size());
        // Closing writes out buffered bytes before fontconfig opens the file to scan it.
        file.close();
        ASSERT_TRUE(FcConfigAppFontAddFile(system, reinterpret_cast<const FcChar8*>(path.toUtf8().constData())));
    }
    for (const char* family : {"Kvarlet Sans", "MS Sans Serif"})
        for (const int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
            SCOPED_TRACE(testing::Message() << family << " weight " << weight);
            const Rendering own = RenderingOf(nullptr, family, weight);
            // Two failed matches would both be all -1 and compare equal, so a real value is
            // required first.
            EXPECT_NE(own.antialias, -1);
            EXPECT_EQ(own, RenderingOf(system, family, weight));
        }
    FcConfigDestroy(system);
}
