#include "NumberTestSupport.h"

#include "base/Failures.h"
#include "numtext/NumberText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace number_parse_test {

namespace {

struct TValidCase {
    std::string text;
    long double expected;
};

void ExpectParses(char separator, const std::vector<TValidCase>& cases) {
    for (const TValidCase& c : cases) {
        long double value = -1;
        ASSERT_TRUE(TryParseNumber(c.text, separator, value)) << "'" << c.text << "'";
        EXPECT_EQ(ExtendedBits(value), ExtendedBits(c.expected)) << "'" << c.text << "'";
        EXPECT_EQ(ExtendedBits(ParseNumber(c.text, separator)), ExtendedBits(c.expected))
            << "'" << c.text << "'";
    }
}

void ExpectRejects(char separator, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        long double value = 42;
        EXPECT_FALSE(TryParseNumber(text, separator, value)) << "'" << text << "'";
        EXPECT_EQ(value, 42) << "a failed parse must leave the value alone: '" << text << "'";
        try {
            ParseNumber(text, separator);
            ADD_FAILURE() << "no failure for '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + text +
                                       "' ist kein g\xFC"
                                       "ltiger Gleitkommawert");
        }
    }
}

} // namespace

TEST(ParseNumber, AcceptsTheScannedFormsWithComma) {
    ExpectParses(',', {
                          {"12,5", 12.5L},
                          {"  -3,25 ", -3.25L},
                          {",5", 0.5L},
                          {"5,", 5},
                          {",", 0},
                          {"-,", -0.0L},
                          {",E", 0},
                          {"+7", 7},
                          {"1,5e3", 1500},
                          {"7E", 7},
                          {"1e+", 1},
                          {"1E-", 1},
                          {"1E-2", 0.01L},
                          {"00012,500", 12.5L},
                          {"1E00000000000002", 100},
                          {std::string("12\0garbage", 10), 12},
                          {"1E-4999", 0},
                          {"-1E-4999", -0.0L},
                          {"0E4999", 0},
                      });
}

TEST(ParseNumber, RejectsWithTheMessageQuotingTheWholeText) {
    ExpectRejects(',', {"12.5",
                        "1.234,50",
                        "",
                        "   ",
                        "\t5",
                        "5\t",
                        "- 5",
                        "+",
                        "-",
                        "--5",
                        "5-",
                        "+-5",
                        "1 000",
                        "1,5 E3",
                        "1,5E 3",
                        "1,2,3",
                        "0x10",
                        "E5",
                        "1E4999",
                        "1E5000",
                        "1E-5000",
                        "1E+-5",
                        "\xA0"
                        "5",
                        "inf",
                        "NAN",
                        "1e5x"});
    // The NUL ends the text, but the message still quotes all of it.
    ExpectRejects(',', {std::string("x\0"
                                    "5",
                                    3)});
}

TEST(ParseNumber, PointSeparatorAcceptsThePointOnly) {
    ExpectParses('.', {{"12.5", 12.5L}, {".5", 0.5L}, {"1.5E-1", 0.15L}});
    ExpectRejects('.', {"12,5", "1,5"});
}

// The forms without a separator read the regional one at the moment of each call.
TEST(ParseNumber, RegionalFormsReadTheSeparatorAtEachCall) {
    const struct {
        char separator;
        const char* valid;
        const char* invalid;
    } cases[] = {{'.', "12.5", "12,5"}, {',', "12,5", "12.5"}, {'.', "12.5", "12,5"}};
    for (const auto& c : cases) {
        TSeparatorScope scope(c.separator);
        long double value = 0;
        EXPECT_TRUE(TryParseNumber(c.valid, value)) << c.valid;
        EXPECT_EQ(value, 12.5L);
        EXPECT_EQ(ParseNumber(c.valid), 12.5L);
        EXPECT_FALSE(TryParseNumber(c.invalid, value)) << c.invalid;
        EXPECT_THROW(ParseNumber(c.invalid), EConvertError);
    }
}

// Where the digits fit 64 bits and one factor of the first table (exact up to 10^27)
// scales them, the value is one correctly rounded operation: the compiler's own decimal
// literals give the expected bits independently.
TEST(ParseNumber, SingleExactFactorGivesTheCorrectlyRoundedValue) {
    ExpectParses(',', {
                          {"0,1", 0.1L},
                          {"19,99", 19.99L},
                          {"199,99", 199.99L},
                          {"-8,07", -8.07L},
                          {"0,3333333333333333333", 0.3333333333333333333L},
                          {"9999999999999999999", 9999999999999999999.0L},
                          {"1E-27", 1e-27L},
                          {"123456789E27", 123456789e27L},
                          {"18446744073709551615", 0xFFFFFFFFFFFFFFFFp0L},
                          {"18446744073709551616", 0x1p64L},
                          // Beyond 64 bits the accumulation rounds: 2^64 + 1 ties to the even 2^64,
                          // 2^64 + 3 ties to the even 2^64 + 4.
                          {"18446744073709551617", 0x1p64L},
                          {"18446744073709551619", 0x1p64L + 4},
                      });
}

// Results of the accumulate-and-scale steps where they differ from the nearest value or
// leave the normal range. The expected bits were derived separately with exact rational
// arithmetic, rounding every multiplication, addition and division to a 64-bit
// significand (and to the denormal grid below the normal range).
TEST(ParseNumber, MultiStepScalingMatchesTheStepwiseRoundedReference) {
    ExpectParses(',',
                 {
                     {"1E28", 0x204FCE5E3E250261p+32L},
                     {"1E-28", 0x7EC3DAF941806507p-156L},
                     {"1E40", 0xEB194F8E1AE525FDp+69L},
                     {"123456789E-40", 0x803471ACB78D38F3p-169L},
                     {"7E-321", 0x588D0D6825D3FA49p-1126L},
                     {"1E0500", 0xF9B2FF649B8695D7p+1597L},
                     {"3E1000", 0x2DAA915ED97B9041p+3262L},
                     {"1E-1000", 0x868A9188A89E1467p-3385L},
                     {"1E-4608", 0xBC1905F3E898CCA3p-15371L},
                     {"1E4932", 0xD72CB2A95C7EF6CDp+16320L},
                     {"12345678901234567890123", 0xA750AD939D9C5091p+10L},
                     {"1,2345678901234567890123456789", 0x9E06521462CFDB8Dp-63L},
                     // D * 10 and D + 2 round one after the other (a tie to even, then down);
                     // rounding D * 10 + 2 at once would end at the largest finite value instead.
                     {"1,18973149535723176502E4932", 0xFFFFFFFFFFFFFFFCp+16320L},
                     {"1,18973149535723176506E4932", 0xFFFFFFFFFFFFFFFFp+16320L},
                     // Denormals: underflow is no failure.
                     {"1E-4940", 0x33193C731p-16444L},
                     {"1E-4950", 0x3p-16445L},
                     {"9E-4951", 0x1p-16444L},
                     {"1E-4951", 0},
                     {"1" + std::string(4931, '0') + "E-4931", 1},
                     {"0," + std::string(5200, '0') + "1", 0},
                 });
}

TEST(ParseNumber, OverflowOfValueOrDigitsIsInvalid) {
    ExpectRejects(',', {"1E4933", "-1E4933", "1,2E4932", "2" + std::string(4932, '0') + "E-4932",
                        "1," + std::string(5119, '0')});
}

TEST(ParseNumber, ExponentStopsTakingDigitsAtFiveHundred) {
    // 4, 49, 499, 4999: the fourth digit is taken because 499 is still below 500; after
    // 500 (or 5000) a digit is left over and the text is invalid, whatever the value.
    ExpectParses(',', {{"0E4999", 0}, {"0E-4999", 0}, {"1E-4999", 0}, {"0E0000500", 0}});
    ExpectRejects(',', {"0E5000", "0E-5000", "0E50000", "1E0005000"});
}

} // namespace number_parse_test
