#include "NumberTestSupport.h"

#include "numtext/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

namespace format_number_test {

namespace {

struct TFormatCase {
    long double value;
    std::string expected; // with a comma; the point variant is derived from it
};

std::vector<TFormatCase> FormatCases() {
    const float sumAsFloat = 12.5f + 0.1f;
    return {
        {0, "0"},
        {-0.0L, "0"},
        {12.5L, "12,5"},
        {-7.25L, "-7,25"},
        {100, "100"},
        {1200, "1200"},
        {123.45L, "123,45"},
        {g_one / g_three, "0,333333333333333"},
        {g_two / g_three, "0,666666666666667"},
        {0.0001L, "0,0001"},
        {0.000099999999999999999L, "0,0001"},
        {0.00005L, "5E-5"},
        {-0.00005L, "-5E-5"},
        {999999999999999, "999999999999999"},
        {1e15L, "1E15"},
        {999999999999999.5L, "1E15"},
        {123456789012345.6L, "123456789012346"},
        {123456789012345678.0L, "1,23456789012346E17"},
        {1.5e-7L, "1,5E-7"},
        {0x1p-22L, "2,38418579101563E-7"},
        {-1e-20L, "-1E-20"},
        {1e20L, "1E20"},
        {19.99f, "19,9899997711182"},
        {0.1f, "0,100000001490116"},
        {sumAsFloat, "12,6000003814697"},
        {FLT_MAX, "3,40282346638529E38"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<long double>::quiet_NaN(), "NAN"},
        // The 18 correctly rounded digits 123456789012345500 round up once more at 15:
        // both roundings take effect.
        {1234567890123454999.0L, "1,23456789012346E18"},
        {std::numeric_limits<long double>::max(), "1,18973149535723E4932"},
        {-std::numeric_limits<long double>::min(), "-3,36210314311209E-4932"},
        {std::numeric_limits<long double>::denorm_min(), "0"},
        {0.001L, "0,001"},
        {1e14L + 0.5L, "100000000000001"},
        {100000000000000.25L, "100000000000000"},
    };
}

} // namespace

TEST(FormatNumber, GeneralFormatWithCommaAndPoint) {
    for (const char separator : {',', '.'}) {
        for (const TFormatCase& c : FormatCases()) {
            std::string expected = c.expected;
            for (char& ch : expected)
                if (ch == ',')
                    ch = separator;
            EXPECT_EQ(FormatNumber(c.value, separator), expected) << ExtendedBits(c.value);
        }
    }
}

// The form without a separator writes the regional one of the moment of each call.
TEST(FormatNumber, RegionalFormReadsTheSeparatorAtEachCall) {
    {
        TSeparatorScope point('.');
        EXPECT_EQ(FormatNumber(12.5L), "12.5");
        EXPECT_EQ(FormatNumber(1.5E-7L), "1.5E-7");
    }
    TSeparatorScope comma(',');
    EXPECT_EQ(FormatNumber(12.5L), "12,5");
    EXPECT_EQ(FormatNumber(1.5E-7L), "1,5E-7");
}

TEST(FormatNumber, OddEncodingsFromStoredBytesFormatWithoutFailing) {
    const struct {
        const char* name;
        unsigned signExponent;
        unsigned long long significand;
        const char* expected;
    } cases[] = {
        {"denormal", 0x0000, 0x0000000000000001ULL, "0"},
        {"pseudo-denormal", 0x8000, 0x8000000000000000ULL, "0"},
        {"unnormal", 0x3FFF, 0x4000000000000000ULL, "NAN"},
        {"unnormal zero significand", 0x4000, 0, "NAN"},
        {"pseudo-infinity", 0x7FFF, 0, "NAN"},
        {"pseudo-NaN", 0xFFFF, 0x4000000000000000ULL, "NAN"},
        {"negative infinity", 0xFFFF, 0x8000000000000000ULL, "-INF"},
        {"signalling NaN", 0x7FFF, 0x8000000000000001ULL, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(ExtendedFromBits(c.signExponent, c.significand), '.'), c.expected)
            << c.name;
}

TEST(ToDecimalForm, DigitsExponentAndSign) {
    const struct {
        long double value;
        int precision;
        const char* digits;
        int exponent;
        bool negative;
    } cases[] = {
        {12.5L, 15, "125", 2, false},
        {0.001L, 15, "1", -2, false},
        {-0.0L, 15, "", 0, false},
        {-std::numeric_limits<long double>::infinity(), 15, "", 32767, true},
        {-std::numeric_limits<long double>::quiet_NaN(), 15, "", -32768, false},
        // Ties at the 18th digit go to even: ...785 and ...775 both end in 78.
        {1234567890123456785.0L, 18, "123456789012345678", 19, false},
        {1234567890123456775.0L, 18, "123456789012345678", 19, false},
        {-999999999999999999.5L, 18, "1", 19, true},
        {0.5L, 1, "5", 0, false},
        {0.25L, 1, "3", 0, false},
        {9.5L, 1, "1", 2, false},
        {987654321.0L, 4, "9877", 9, false},
        {987654321.0L, 0, "1", 10, false},
    };
    for (const auto& c : cases) {
        const TDecimalForm form = ToDecimalForm(c.value, c.precision);
        EXPECT_STREQ(form.Digits, c.digits)
            << ExtendedBits(c.value) << " precision " << c.precision;
        EXPECT_EQ(form.Exponent, c.exponent) << ExtendedBits(c.value);
        EXPECT_EQ(form.Negative, c.negative) << ExtendedBits(c.value);
    }
}

// Formatting and parsing back with the same separator gives the value again whenever
// 15 digits hold it.
TEST(FormatNumber, ShortValuesSurviveARoundTrip) {
    for (const char* text :
         {"12,5", "0,1", "199,99", "-3,25", "1E300", "1,5E-7", "123456789012345"}) {
        const long double value = ParseNumber(text, ',');
        EXPECT_EQ(ExtendedBits(ParseNumber(FormatNumber(value, ','), ',')), ExtendedBits(value))
            << text;
    }
}

TEST(TrimBlanks, RemovesControlCharactersAndSpacesAtBothEndsOnly) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {" \t \r\n", ""},
        {"", ""},
        {"  Buch\t", "Buch"},
        {"Buch", "Buch"},
        {"\xA0"
         "Buch ",
         "\xA0"
         "Buch"},
        {"a \t b", "a \t b"},
        {std::string("\0\x1F x\0", 5), "x"},
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimBlanks(c.text), c.expected) << "'" << c.text << "'";
}

} // namespace format_number_test
