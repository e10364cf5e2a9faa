#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"

#include <gtest/gtest.h>

TEST(FormatMessage, FillsPlaceholdersInOrder) {
    EXPECT_EQ(FormatMessage(Msg::ParseError, "Zeile zu lang", 7), "Zeile zu lang in Zeile 7");
    EXPECT_EQ(FormatMessage(Msg::ReadingProperty, "ListView1", ".", "Foo", "x"),
              "Fehler beim Lesen von ListView1.Foo: x");
    EXPECT_EQ(FormatMessage(Msg::ListIndexError, 4),
              "Der Index der Liste \xFC" "berschreitet das Maximum (4)");
    EXPECT_EQ(FormatMessage(Msg::CharExpected, "="), "''='' erwartet");
    EXPECT_EQ(FormatMessage(Msg::AssignError, "nil", "TFont"),
              "nil kann nicht zu  TFont zugewiesen werden");
}

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCodesAbove46) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Stream-Read-Fehler", "Stream-Read-Fehler."},
        {"Maximum (4)", "Maximum (4)"},
        {"Ende.", "Ende."},
        {"Achtung!", "Achtung!"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a ", "a "},
        {"a/", "a/."}, // "/" is 47
        {"Zahl 7", "Zahl 7."},
        {"Frage?", "Frage?."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Win1252, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("F\xFC" "r \x80"), "F\xC3\xBC" "r \xE2\x82\xAC");
    EXPECT_EQ(Win1252ToUnicode(0x81), 0x81u);
    EXPECT_EQ(Utf8ToWin1252("\xE2\x98\x83 \xC3"), "? ?"); // a snowman, then a cut sequence
}

TEST(Win1252, SameTextIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(SameTextAscii("RowSelect", "ROWSELECT"));
    EXPECT_FALSE(SameTextAscii("\xE4", "\xC4")); // ä and Ä differ
    EXPECT_FALSE(SameTextAscii("ab", "abc"));
}
