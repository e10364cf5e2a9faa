#include "base/Win1252.h"

#include <gtest/gtest.h>

#include <string>

TEST(Win1252, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("F\xFC"
                            "r \x80"),
              "F\xC3\xBC"
              "r \xE2\x82\xAC");
    EXPECT_EQ(Win1252ToUnicode(0x81), 0x81u);
    EXPECT_EQ(Utf8ToWin1252("\xE2\x98\x83 \xC3"), "? ?"); // a snowman, then a cut sequence
}

TEST(Win1252, SameTextIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(SameTextAscii("RowSelect", "ROWSELECT"));
    EXPECT_FALSE(SameTextAscii("\xE4", "\xC4")); // ä and Ä differ
    EXPECT_FALSE(SameTextAscii("ab", "abc"));
}
