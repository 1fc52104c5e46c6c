// The main window as an assistive tool finds it through Qt's accessibility
// interfaces, without a bus: the children with their roles and Czech names,
// the sliders' values in words, and the press actions of the two pictures
// that act as buttons. (tests/e2e/test_accessibility.sh does the same
// through a real AT-SPI bus.)
#include "support/MainWindowFixture.h"
#include "support/RecordingOutput.h"

#include <QAccessible>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Role = QAccessible::Role;
using Entry = std::pair<Role, QString>;

class Accessible : public MainWindowTest {
protected:
    QAccessibleInterface* window() { return QAccessible::queryAccessibleInterface(WidgetOf(f)); }
    std::vector<QAccessibleInterface*> children()
    {
        std::vector<QAccessibleInterface*> list;
        for (int i = 0; i < window()->childCount(); ++i)
            list.push_back(window()->child(i));
        return list;
    }
    QAccessibleInterface* find(Role role, const QString& name)
    {
        for (QAccessibleInterface* c : children())
            if (c && c->role() == role && c->text(QAccessible::Name) == name)
                return c;
        return nullptr;
    }
    QAccessibleInterface* of(TWinControl* control) { return QAccessible::queryAccessibleInterface(WidgetOf(control)); }
};

} // namespace

TEST_F(Accessible, TheWindowShowsEveryControlInOrderWithItsRoleAndName)
{
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->role(), QAccessible::Window);
    // In creation order; the water band, the subscript, the exponent and the
    // speaker's two picture stores are not there.
    const std::vector<Entry> expected = {
        {Role::Graphic, "Kvarlet"},
        {Role::Graphic, "Loď"},
        {Role::Graphic, "Graf rychlosti v čase"},
        {Role::Graphic, "Graf dráhy v čase"},
        {Role::StaticText, "Rychlost v0"},
        {Role::StaticText, "Zrychlení a"},
        {Role::StaticText, "0 km/h"},
        {Role::StaticText, "0 km/h²"},
        {Role::Button, "Zavřít"},
        {Role::StaticText, "Okamžitá rychlost v"},
        {Role::StaticText, "?? km/h"},
        {Role::StaticText, "v [km/h]"},
        {Role::StaticText, "s [km]"},
        {Role::StaticText, "t [h]"},
        {Role::StaticText, "t [h]"},
        {Role::StaticText, "Rychlost animace"},
        {Role::Graphic, "Šipky rychlosti a zrychlení"},
        {Role::StaticText, "v"},
        {Role::StaticText, "a"},
        {Role::Slider, "Rychlost v0"},
        {Role::Slider, "Zrychlení a"},
        {Role::Button, "Start"},
        {Role::Button, "Přehrát komentář"},
        {Role::Button, "Pauza"},
        {Role::Button, "Znovu"},
        {Role::Slider, "Rychlost animace"},
    };
    const auto list = children();
    ASSERT_EQ(list.size(), expected.size() + f->axisLabels.size());
    for (size_t i = 0; i < list.size(); ++i) {
        QAccessibleInterface* c = list[i];
        ASSERT_NE(c, nullptr) << i;
        const QString name = c->text(QAccessible::Name);
        if (i < expected.size()) {
            EXPECT_EQ(c->role(), expected[i].first) << i << " " << name.toStdString();
            EXPECT_EQ(name, expected[i].second) << i;
        } else { // the axis numbers, as the window writes them
            EXPECT_EQ(c->role(), Role::StaticText);
            EXPECT_EQ(name.toStdString(), f->axisLabels[i - expected.size()]->Caption());
        }
        EXPECT_FALSE(name.isEmpty()) << i;
        EXPECT_EQ(c->parent(), window()) << i;
        EXPECT_EQ(window()->indexOfChild(c), static_cast<int>(i));
    }
}

TEST_F(Accessible, LabelsReadTheirCurrentTextAndShowOnlyWhenShown)
{
    ShowLikeTheProgram();
    QAccessibleInterface* velocity = find(Role::StaticText, "?? km/h");
    ASSERT_NE(velocity, nullptr);
    EXPECT_TRUE(velocity->state().invisible);
    f->trbV->SetPosition(20);
    Click(f->btnStart);
    Tick();
    EXPECT_FALSE(velocity->state().invisible);
    EXPECT_EQ(velocity->text(QAccessible::Name), "20 km/h");
    ASSERT_NE(velocity->textInterface(), nullptr);
    EXPECT_EQ(velocity->textInterface()->text(0, -1), "20 km/h");
    EXPECT_EQ(velocity->textInterface()->text(3, 100), "km/h");
    EXPECT_EQ(velocity->textInterface()->characterCount(), 7);
    // A label is no button: nothing to press.
    EXPECT_EQ(velocity->actionInterface(), nullptr);
    // Its place on the screen is the label's, in screen coordinates.
    EXPECT_EQ(velocity->rect(), QRect(WidgetOf(f)->mapToGlobal(ToQRect(f->lblVakt->BoundsRect()).topLeft()),
                                      ToQRect(f->lblVakt->BoundsRect()).size()));
}

TEST_F(Accessible, SlidersAreSetThroughTheirValueAndReadInUnitsOrWords)
{
    struct Case {
        TTrackBar* TfrmMain::*slider;
        double wanted;
        int position;
        QString words;
        TLabel* TfrmMain::*label; // that shows the value, if any
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {&TfrmMain::trbV, 20, 20, "20 km/h", &TfrmMain::lblV},
        {&TfrmMain::trbV, -7.4, -7, "-7 km/h", &TfrmMain::lblV},
        {&TfrmMain::trbV, 1e9, 20, "20 km/h", &TfrmMain::lblV}, // out of range: the end
        {&TfrmMain::trbV, nan, 20, "20 km/h", &TfrmMain::lblV}, // nonsense: unchanged
        {&TfrmMain::trbA, -10, -10, "-10 km/h²", &TfrmMain::lblA},
        {&TfrmMain::trbA, -1e9, -20, "-20 km/h²", &TfrmMain::lblA},
        {&TfrmMain::trbRychlost, 0, 0, "pomalá", nullptr},
        {&TfrmMain::trbRychlost, 1, 1, "střední", nullptr},
        {&TfrmMain::trbRychlost, 2, 2, "rychlá", nullptr},
    };
    for (const Case& c : cases) {
        TTrackBar* slider = f->*c.slider;
        QAccessibleInterface* iface = of(slider);
        ASSERT_NE(iface->valueInterface(), nullptr);
        iface->valueInterface()->setCurrentValue(c.wanted);
        EXPECT_EQ(slider->Position(), c.position) << c.words.toStdString();
        EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), c.position);
        EXPECT_EQ(iface->text(QAccessible::Value), c.words);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // The words are the value text, and so said once.
        ASSERT_NE(iface->attributesInterface(), nullptr);
        const auto attributes = iface->attributesInterface()
                                    ->attributeValue(QAccessible::Attribute::Custom)
                                    .value<QHash<QString, QString>>();
        EXPECT_EQ(attributes.value("valuetext"), c.words);
        EXPECT_EQ(iface->text(QAccessible::Description), "");
#else
        EXPECT_EQ(iface->text(QAccessible::Description), c.words);
#endif
        // What a review of the window's lines reads: the name with the words.
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, -1), iface->text(QAccessible::Name) + " " + c.words);
        if (c.label) {
            QString shown = QString::fromStdString((f->*c.label)->Caption());
            if (c.label == &TfrmMain::lblA)
                shown += "²";
            EXPECT_EQ(shown, c.words);
        }
    }
    EXPECT_EQ(of(f->trbA)->valueInterface()->minimumValue().toInt(), -20);
    EXPECT_EQ(of(f->trbA)->valueInterface()->maximumValue().toInt(), 20);

    // While a run keeps the slider disabled, the bus cannot move it either.
    Click(f->btnStart);
    of(f->trbV)->valueInterface()->setCurrentValue(3);
    EXPECT_EQ(f->trbV->Position(), 20);
}

TEST_F(Accessible, TheSpeakerAndTheCloseIconArePressedAsAClickWouldBeButAreNoTabStops)
{
    RecordingOutput output;
    QAccessibleInterface* speaker = find(Role::Button, "Přehrát komentář");
    QAccessibleInterface* close = find(Role::Button, "Zavřít");
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(speaker, of(f->imgHover));
    for (QAccessibleInterface* button : {speaker, close}) {
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_EQ(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        EXPECT_FALSE(button->state().focusable);
    }

    // Not while the window is hidden, as no click could reach it.
    speaker->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(output.starts, 0);
    ShowLikeTheProgram();
    speaker->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(output.playing());
    EXPECT_EQ(output.starts, 1);
    EXPECT_EQ(appClosing, 0);
    // Something else than a press does nothing.
    close->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(appClosing, 0);
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(appClosing, 1);
}

// What is said is checked with the real screen reader (e2e/test_orca.sh):
// Qt delivers no accessibility events without a bridge, as offscreen.
TEST_F(Accessible, FocusGoesToPauzaAfterStartAndToStartAtTheEndWhichThenReadsTheFinalVelocity)
{
    ShowLikeTheProgram();
    f->trbV->SetPosition(20);
    f->trbA->SetPosition(20);
    f->trbRychlost->SetPosition(2);
    f->btnStart->SetFocus();
    ASSERT_TRUE(f->btnStart->Focused());
    Click(f->btnStart);
    EXPECT_TRUE(f->btnPauza->Focused());
    EXPECT_EQ(of(f->btnStart)->text(QAccessible::Description), "");
    int ticks = 0;
    while (!f->btnStart->Enabled() && ticks < 100000) {
        Tick();
        ++ticks;
    }
    ASSERT_TRUE(f->btnStart->Enabled());
    EXPECT_TRUE(f->btnStart->Focused());
    EXPECT_NE(f->lblVakt->Caption(), "?? km/h");
    // The end itself is said as a message; Start reads the velocity from
    // the user's next visit on, so that it is not said twice now.
    EXPECT_EQ(of(f->btnStart)->text(QAccessible::Description), "");
    f->btnReset->SetFocus();
    const QString final = "Okamžitá rychlost " + QString::fromStdString(f->lblVakt->Caption());
    EXPECT_TRUE(QTest::qWaitFor([&] { return of(f->btnStart)->text(QAccessible::Description) == final; }, 5000));
    // Znovu hides the velocity: Start no longer reads it.
    Click(f->btnReset);
    EXPECT_EQ(of(f->btnStart)->text(QAccessible::Description), "");
}

TEST_F(Accessible, TheProgramIsOneWindowNamedByItsTitle)
{
    Application->SetTitle("Kvarlet");
    ShowLikeTheProgram();
    QAccessibleInterface* backdrop = QAccessible::queryAccessibleInterface(WidgetOf(frmBack));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->role(), QAccessible::Window);
    EXPECT_EQ(backdrop->text(QAccessible::Name), "Kvarlet");
    // The main window is a part of it, with its controls inside.
    EXPECT_EQ(window()->role(), QAccessible::Client);
    EXPECT_EQ(window()->text(QAccessible::Name), "");
    EXPECT_EQ(window()->parent(), backdrop);
    EXPECT_EQ(backdrop->indexOfChild(window()), 0);
    EXPECT_NE(find(Role::Button, "Start"), nullptr);
}
