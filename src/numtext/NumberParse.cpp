#include "numtext/FloatControl.h"
#include "numtext/NumberText.h"
#include "numtext/PowersOfTen.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"

#include <cstdint>

namespace {

// The exponent takes no further digit once it has reached this value.
constexpr int ExponentDigitCap = 500;
// From this scale down the value is zero whatever the digits (the tables end at 10^4608).
constexpr std::int64_t ZeroScale = -5120;
// Up to this scale one factor of the first table, exact up to 10^27, scales the digits.
constexpr std::int64_t ExactFactorScale = 27;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What the scan found; the scan itself does no floating-point work.
struct TScan {
    bool valid = false;
    bool negative = false;
    const char* integerDigits = nullptr; // the digits before the separator
    const char* integerEnd = nullptr;
    const char* fractionDigits = nullptr; // the digits after it
    const char* fractionEnd = nullptr;
    std::uint64_t digitValue = 0; // all digits as one integer, when it fits 64 bits
    bool digitValueFits = true;
    int exponent = 0;
};

void AddDigit(TScan& scan, char c) {
    std::uint64_t next;
    if (scan.digitValueFits && !__builtin_mul_overflow(scan.digitValue, std::uint64_t{10}, &next) &&
        !__builtin_add_overflow(next, static_cast<std::uint64_t>(c - '0'), &next))
        scan.digitValue = next;
    else
        scan.digitValueFits = false;
}

TScan Scan(const char* p, const char* const end, char separator) {
    TScan scan;
    while (p < end && *p == ' ')
        ++p;
    if (p < end && (*p == '+' || *p == '-')) {
        scan.negative = *p == '-';
        ++p;
    }
    bool tookSomething = false;
    scan.integerDigits = p;
    while (p < end && IsDigit(*p)) {
        AddDigit(scan, *p++);
        tookSomething = true;
    }
    scan.integerEnd = p;
    scan.fractionDigits = scan.fractionEnd = p;
    if (p < end && *p == separator && separator != '\0') {
        ++p;
        tookSomething = true;
        scan.fractionDigits = p;
        while (p < end && IsDigit(*p))
            AddDigit(scan, *p++);
        scan.fractionEnd = p;
    }
    if (!tookSomething)
        return scan;

    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        while (p < end && IsDigit(*p) && scan.exponent < ExponentDigitCap)
            scan.exponent = scan.exponent * 10 + (*p++ - '0');
        if (negativeExponent)
            scan.exponent = -scan.exponent;
    }
    while (p < end && *p == ' ')
        ++p;
    // The text ends at its end or at its first NUL.
    scan.valid = p == end || *p == '\0';
    return scan;
}

// D = D * 10 + digit over all digits, each multiplication and addition rounded to the
// extended format. While D fits 64 bits every step is exact, so the integer steps give
// the identical value and the float steps start only after that.
long double AccumulateDigits(const TScan& scan) {
    std::uint64_t integer = 0;
    long double value = 0;
    bool inFloat = false;
    auto add = [&](char c) {
        const int digit = c - '0';
        if (!inFloat) {
            std::uint64_t next;
            if (!__builtin_mul_overflow(integer, std::uint64_t{10}, &next) &&
                !__builtin_add_overflow(next, static_cast<std::uint64_t>(digit), &next)) {
                integer = next;
                return;
            }
            inFloat = true;
            value = static_cast<long double>(integer);
        }
        value = value * 10 + digit;
    };
    for (const char* p = scan.integerDigits; p < scan.integerEnd; ++p)
        add(*p);
    for (const char* p = scan.fractionDigits; p < scan.fractionEnd; ++p)
        add(*p);
    return inFloat ? value : static_cast<long double>(integer);
}

// D × 10^scale (or D / 10^-scale) through the three tabulated factors, in this order.
long double Scale(long double d, std::int64_t scale) {
    if (scale <= ZeroScale)
        return 0;
    const bool divide = scale < 0;
    const std::uint64_t n = static_cast<std::uint64_t>(divide ? -scale : scale);
    const std::uint64_t factors[3] = {n % 32, (n / 32) % 16, n / 512};
    const long double* tables[3] = {PowersOfTen::Ones, PowersOfTen::ThirtyTwos,
                                    PowersOfTen::FiveTwelves};
    for (int i = 0; i < 3; ++i) {
        if (factors[i] == 0)
            continue;
        if (divide)
            d /= tables[i][factors[i]];
        else
            d *= tables[i][factors[i]];
    }
    return d;
}

} // namespace

bool TryParseNumberIn(TFloatEnvironment& /*environment*/, std::string_view text, char separator,
                      long double& value) {
    using namespace FloatControl;
    const TScan scan = Scan(text.data(), text.data() + text.size(), separator);
    if (!scan.valid)
        return false;
    const std::int64_t scale = scan.exponent - (scan.fractionEnd - scan.fractionDigits);

    // Digits that fit 64 bits and one exact factor: below 2^64 × 10^27 and, divided, at
    // least 10^-27, so no overflow, underflow or invalid operation can happen and no flag
    // needs reading. The operations are the same as below, so are the bits.
    if (scan.digitValueFits && scale >= -ExactFactorScale && scale <= ExactFactorScale) {
        long double result = static_cast<long double>(scan.digitValue);
        if (scale > 0)
            result *= PowersOfTen::Ones[scale];
        else if (scale < 0)
            result /= PowersOfTen::Ones[-scale];
        value = scan.negative ? -result : result;
        return true;
    }

    // Flags the caller still has pending are set aside so that only this computation's
    // flags are judged; they are put back afterwards. The digits are loaded from memory
    // after this point, so the computation cannot start before it.
    const std::uint16_t pendingFlags = X87StatusWord() & FailureFlags;
    if (pendingFlags != 0)
        ClearX87Flags();
    long double result = Scale(AccumulateDigits(scan), scale);
    if (scan.negative)
        result = -result;
    // The flags are read after the result has been stored as extended.
    asm volatile("" : "+m"(result));
    const std::uint16_t flags = X87StatusWord() & FailureFlags;
    if (flags != 0)
        ClearX87Flags();
    if (pendingFlags != 0)
        SetX87Flags(pendingFlags);
    if ((flags & (OverflowFlag | InvalidFlag)) != 0)
        return false;
    value = result;
    return true;
}

bool TryParseNumber(std::string_view text, char separator, long double& value) {
    TFloatEnvironment environment;
    return TryParseNumberIn(environment, text, separator, value);
}

long double ParseNumber(std::string_view text, char separator) {
    long double value;
    if (!TryParseNumber(text, separator, value))
        RaiseInvalidFloat(text);
    return value;
}

bool TryParseNumber(std::string_view text, long double& value) {
    return TryParseNumber(text, NumberFormat.DecimalSeparator, value);
}

long double ParseNumber(std::string_view text) {
    return ParseNumber(text, NumberFormat.DecimalSeparator);
}

void RaiseInvalidFloat(std::string_view text) {
    throw EConvertError(FormatMessage(Msg::InvalidFloat, text));
}
