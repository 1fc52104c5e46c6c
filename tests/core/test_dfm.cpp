// The form-description parser: values of every kind, and errors that name
// the description and the line.
#include "core/DfmParser.h"

#include "support/Locales.h"

#include <gtest/gtest.h>

using core::DfmValue;
using core::ParseDfm;

TEST(Dfm, ReadsNestedObjectsAndEveryValueKind)
{
    const auto root = ParseDfm(
        "object frmX: TfrmX\n"
        "  Left = -2\n"
        "  Caption = 'Okam'#382'it'#225' rychlost v'\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  Empty = []\n"
        "  Scale = 1.5\n"
        "  Quote = 'it''s' +\n"
        "    ' joined'\n"
        "  Data = {0A0b FF}\n"
        "  OnClose = FormClose\n"
        "  object Inner: TPanel\n"
        "    object Deep: TLabel\n"
        "    end\n"
        "  end\n"
        "end\n",
        "TEST");
    EXPECT_EQ(root.name, "frmX");
    EXPECT_EQ(root.className, "TfrmX");
    // ASSERT leaves the test on a wrong count, because the indexing below would otherwise read
    // past the end of the vector.
    ASSERT_EQ(root.properties.size(), 8u);
    EXPECT_EQ(root.properties[0].value.integer, -2);
    // #382 and #225 are the character codes of ž and á, and they join the quoted pieces on either
    // side without a '+'.
    EXPECT_EQ(root.properties[1].value.text, "Okamžitá rychlost v");
    EXPECT_EQ(root.properties[2].name, "Font.Style");
    EXPECT_EQ(root.properties[2].value.items, (std::vector<String>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(root.properties[3].value.items.empty());
    EXPECT_EQ(root.properties[4].value.kind, DfmValue::Kind::Float);
    EXPECT_DOUBLE_EQ(root.properties[4].value.real, 1.5);
    // A doubled quote stands for one quote, and '+' carries the string on to the next line.
    EXPECT_EQ(root.properties[5].value.text, "it's joined");
    // The blank between the digit pairs is not part of the data: 0A0b FF gives three bytes, in
    // either letter case.
    EXPECT_EQ(root.properties[6].value.data, (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
    EXPECT_EQ(root.properties[7].value.kind, DfmValue::Kind::Identifier);
    EXPECT_EQ(root.properties[7].line, 10);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].line, 11);
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].className, "TLabel");
}

TEST(Dfm, ErrorsNameTheDescriptionLineAndProblem)
{
    const struct { const char* text; const char* message; } cases[] = {
        {"", "TEST, line 1: 'object' expected"},
        {"object A: TA\n  Left = 1\n", "TEST, line 3: 'end' expected for object A"},
        {"object A TA\nend\n", "TEST, line 1: ':' expected"},
        {"object A: TA\n  Left 1\nend\n", "TEST, line 2: '=' expected"},
        {"object A: TA\n  Caption = 'open\nend\n", "TEST, line 2: unterminated string"},
        {"object A: TA\n  X = 12x\nend\n", "TEST, line 2: invalid number '12x'"},
        {"object A: TA\n  X = 99999999999999999999\nend\n", "TEST, line 2: invalid number '99999999999999999999'"},
        {"object A: TA\n  X = [a, \nend\n", "TEST, line 4: ']' expected"},
        {"object A: TA\n  X = {ABC}\nend\n", "TEST, line 2: odd number of hexadecimal digits in binary data"},
        {"object A: TA\n  X = 'a' +\nend\n", "TEST, line 3: string expected after '+'"},
        {"object A: TA\n  X = #55296\nend\n", "TEST, line 2: invalid character code in string"},
        {"object A: TA\n  X = <item end>\nend\n", "TEST, line 2: collections and lists are not supported"},
        {"object A: TA\nend\nend\n", "TEST, line 3: unexpected text after the final 'end'"},
        {"object A: TA\n  X = @\nend\n", "TEST, line 2: unexpected character '@'"},
    };
    String deep;
    for (int i = 0; i < 40; i++)
        deep += "object A" + std::to_string(i) + ": TA\n";
    try {
        ParseDfm(deep, "TEST");
        ADD_FAILURE() << "accepted 40 levels";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "TEST, line 34: objects nested more than 32 deep");
    }
    for (const auto& c : cases) {
        try {
            ParseDfm(c.text, "TEST");
            // Reached only if nothing was thrown. An exception of another type is not caught here,
            // and GoogleTest reports it as a failure.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

// The program reads its forms in the user's locale: identifiers stay ASCII
// letters, digits and '_' (an 8-bit locale's letters above 127 are none),
// and numbers take a decimal point.
TEST(Dfm, ReadsTheSameUnderEveryLocale)
{
    testlocales::UnderEachLocale([] {
        // The names hold both i and I, the letters whose case mapping differs in Turkish locales,
        // and must come back as written. 2E3 has no decimal point but is still read as a real
        // number.
        const auto root = ParseDfm("object frmi: TfrmI\n  Scale = 1.5\n  Big = 2E3\n  Left = -2\nend\n", "TEST");
        EXPECT_EQ(root.name, "frmi");
        EXPECT_EQ(root.className, "TfrmI");
        ASSERT_EQ(root.properties.size(), 3u);
        EXPECT_EQ(root.properties[0].value.real, 1.5);
        EXPECT_EQ(root.properties[1].value.real, 2000.0);
        EXPECT_EQ(root.properties[2].value.integer, -2);
        // \xC1 and \xE9 are letters in ISO-8859-2 (and Latin-1).
        const struct { const char* text; const char* message; } bad[] = {
            {"object A\xC1: TA\nend\n", "TEST, line 1: ':' expected"},
            {"object A: TA\n  \xE9 = 1\nend\n", "TEST, line 2: identifier expected"},
            {"object A: TA\n  X = 1\xE9\nend\n", "TEST, line 2: identifier expected"},
        };
        // The high byte ends the token before it. After A the parser meets \xC1 where ':' should
        // be; after X = 1 the number is complete, so \xE9 is tried as the next name, unlike the x
        // in 12x above, which spoils the number.
        for (const auto& c : bad) {
            try {
                ParseDfm(c.text, "TEST");
                ADD_FAILURE() << "accepted: " << c.text;
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message, c.message);
            }
        }
    });
}
