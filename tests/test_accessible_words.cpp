// The choices both backends make alike about what a screen reader is shown
// of a control (platform/AccessibleWords.h): its role by the program's
// word or its kind, the words it is read by, and which sliders say their
// value in words.
#include "support/Testing.h"

#include "platform/AccessibleWords.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AccessibleWords, TheRoleIsTheProgramsElseTheOneOfTheControlsKind)
{
    TLabel label(nullptr);
    TImage image(nullptr);
    TShape shape(nullptr);
    TButton button(nullptr);
    TTrackBar bar(nullptr);
    EXPECT_EQ(platform::AccessibleRoleOf(&label), arStaticText);
    EXPECT_EQ(platform::AccessibleRoleOf(&image), arImage);
    EXPECT_EQ(platform::AccessibleRoleOf(&shape), arNone) << "a shape is decoration";
    EXPECT_EQ(platform::AccessibleRoleOf(&button), arDefault);
    EXPECT_EQ(platform::AccessibleRoleOf(&bar), arDefault);

    image.AccessibleRole = arButton;
    label.AccessibleRole = arNone;
    shape.AccessibleRole = arImage;
    EXPECT_EQ(platform::AccessibleRoleOf(&image), arButton);
    EXPECT_EQ(platform::AccessibleRoleOf(&label), arNone);
    EXPECT_EQ(platform::AccessibleRoleOf(&shape), arImage);
}

TEST(AccessibleWords, AControlIsReadByTheProgramsWordsElseByItsCaption)
{
    TLabel label(nullptr);
    label.SetCaption("0 km/h");
    EXPECT_EQ(platform::AccessibleWords(&label), "0 km/h");
    label.AccessibleText = [] { return String("nula kilometrů za hodinu"); };
    EXPECT_EQ(platform::AccessibleWords(&label), "nula kilometrů za hodinu");
    label.AccessibleText = [] () -> String { throw std::runtime_error("no words"); };
    EXPECT_THROW(platform::AccessibleWords(&label), std::runtime_error) << "the caller decides what a failure reads as";
}

TEST(AccessibleWords, OnlyASliderWithTheProgramsWordsSaysItsValueInThem)
{
    TTrackBar bar(nullptr);
    TLabel label(nullptr);
    EXPECT_FALSE(platform::SaysValueInWords(&bar)) << "without words it says its position";
    bar.AccessibleText = [] { return String("5 m/s"); };
    label.AccessibleText = [] { return String("5 m/s"); };
    EXPECT_TRUE(platform::SaysValueInWords(&bar));
    EXPECT_FALSE(platform::SaysValueInWords(&label)) << "a label has no value";
}
