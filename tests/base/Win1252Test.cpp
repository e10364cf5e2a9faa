/*
 * Checks the conversion from Windows-1252 bytes to Unicode and UTF-8, and back in both the lenient
 * and the exact direction. It also checks the strict UTF-8 test and the code page's case handling:
 * ASCII-only equality and full lowering.
 */
#include "base/Win1252.h"

#include <gtest/gtest.h>

#include <string>

namespace win1252_test {

TEST(Win1252, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 bytes, the unassigned ones included, must come back unchanged from UTF-8.
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("F\xFC"
                            "r \x80"),
              "F\xC3\xBC"
              "r \xE2\x82\xAC");
    // An unassigned byte such as 0x81 maps to the code point of the same number, which is what
    // lets every byte make the trip.
    EXPECT_EQ(Win1252ToUnicode(0x81), 0x81u);
    // The lenient direction writes one question mark for a character the code page lacks and one
    // for a cut sequence.
    EXPECT_EQ(Utf8ToWin1252("\xE2\x98\x83 \xC3"), "? ?"); // a snowman, then a cut sequence
}

TEST(Win1252, SameTextIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(SameTextAscii("RowSelect", "ROWSELECT"));
    EXPECT_FALSE(SameTextAscii("\xE4", "\xC4")); // ä and Ä differ
    EXPECT_FALSE(SameTextAscii("ab", "abc"));
}

TEST(Win1252, StrictUtf8RefusesWhatIsNotWellFormed) {
    struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"F\xC3\xBCr \xE2\x82\xAC \xF0\x9F\x8E\x81", true}, // ü, €, a wrapped present
        {"", true},
        {"\xC3", false},             // cut
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong, three bytes
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFC", false},             // Windows-1252 ü
        {"\xE2\x82", false},
        {"\xC3\x28", false}, // continuation missing
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Win1252, ExactConversionNamesTheCharacterItCannotHold) {
    std::string out;
    char32_t failed = 0;
    EXPECT_TRUE(TryUtf8ToWin1252("F\xC3\xBCr \xE2\x82\xAC\xC2\x81", out, failed));
    EXPECT_EQ(out, "F\xFCr \x80\x81");
    EXPECT_FALSE(TryUtf8ToWin1252("a\xE2\x98\x83", out, failed)); // a snowman
    EXPECT_EQ(failed, 0x2603u);
    // A malformed sequence has no code point of its own and is reported as U+FFFD.
    EXPECT_FALSE(TryUtf8ToWin1252("a\xC0\xAF", out, failed));
    EXPECT_EQ(failed, 0xFFFDu);
}

TEST(Win1252, LowerCaseKnowsTheCasePartnersOfTheCodePage) {
    EXPECT_EQ(LowerWin1252("\xC4pfel F\xDCR \x8A\x8C\x8E\x9F \xC0\xDE"),
              "\xE4pfel f\xFCr \x9A\x9C\x9E\xFF \xE0\xFE");
    // No partner: the multiplication sign, ß, µ, digits and signs stay.
    EXPECT_EQ(LowerWin1252("\xD7\xDF\xB5 1,-"), "\xD7\xDF\xB5 1,-");
    EXPECT_EQ(LowerWin1252("\xE4\xFF"), "\xE4\xFF");
}

} // namespace win1252_test
