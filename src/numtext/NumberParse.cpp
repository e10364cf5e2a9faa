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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal integer of all mantissa digits, accumulated as D = D * 10 + digit with each
// step rounded to the extended format. While D fits 64 bits every step is exact, so the
// integer sum gives the identical value and the float steps start only after that.
class TDigitAccumulator {
public:
    void Add(int digit) {
        if (!m_inFloat) {
            std::uint64_t next;
            if (!__builtin_mul_overflow(m_integer, std::uint64_t{10}, &next) &&
                !__builtin_add_overflow(next, static_cast<std::uint64_t>(digit), &next)) {
                m_integer = next;
                return;
            }
            m_inFloat = true;
            m_float = static_cast<long double>(m_integer);
        }
        m_float = m_float * 10 + digit;
    }
    long double Value() const { return m_inFloat ? m_float : static_cast<long double>(m_integer); }

private:
    std::uint64_t m_integer = 0;
    long double m_float = 0;
    bool m_inFloat = false;
};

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

bool TryParseNumberIn(TFloatEnvironment& /*environment*/, std::string_view text,
                      long double& value) {
    using namespace FloatControl;
    // The text ends at its end or at its first NUL; NUL matches no class below, so the
    // scan stops there by itself and only the final check has to accept it as the end.
    const char* p = text.data();
    const char* const end = p + text.size();
    const char separator = NumberFormat.DecimalSeparator;

    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    // Flags the caller still has pending are set aside so that only this computation's
    // flags are judged; they are put back afterwards.
    const std::uint16_t pendingFlags = X87StatusWord() & FailureFlags;
    if (pendingFlags != 0)
        ClearX87Flags();

    TDigitAccumulator digits;
    bool tookSomething = false;
    while (p < end && IsDigit(*p)) {
        digits.Add(*p++ - '0');
        tookSomething = true;
    }
    std::int64_t fractionDigits = 0;
    if (p < end && *p == separator && separator != '\0') {
        ++p;
        tookSomething = true;
        while (p < end && IsDigit(*p)) {
            digits.Add(*p++ - '0');
            ++fractionDigits;
        }
    }

    bool valid = tookSomething;
    int exponent = 0;
    if (valid && p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        while (p < end && IsDigit(*p) && exponent < ExponentDigitCap)
            exponent = exponent * 10 + (*p++ - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    while (p < end && *p == ' ')
        ++p;
    valid = valid && (p == end || *p == '\0');

    long double result = 0;
    if (valid) {
        result = Scale(digits.Value(), exponent - fractionDigits);
        if (negative)
            result = -result;
    }
    // The flags are read after the result has been stored as extended.
    asm volatile("" : "+m"(result));
    const std::uint16_t flags = X87StatusWord() & FailureFlags;
    if (flags != 0)
        ClearX87Flags();
    if (pendingFlags != 0)
        SetX87Flags(pendingFlags);
    if (!valid || (flags & (OverflowFlag | InvalidFlag)) != 0)
        return false;
    value = result;
    return true;
}

bool TryParseNumber(std::string_view text, long double& value) {
    TFloatEnvironment environment;
    return TryParseNumberIn(environment, text, value);
}

long double ParseNumber(std::string_view text) {
    long double value;
    if (!TryParseNumber(text, value))
        RaiseInvalidFloat(text);
    return value;
}

void RaiseInvalidFloat(std::string_view text) {
    throw EConvertError(FormatMessage(Msg::InvalidFloat, text));
}
