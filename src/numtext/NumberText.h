#pragma once
// Decimal number text: prices typed by the user and floats in the component text, read
// and written with the regional decimal separator. The number type is the x86-64
// 80-bit extended float.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

static_assert(std::numeric_limits<long double>::digits == 64,
              "prices are summed in 80-bit extended precision (x86-64 long double)");

struct TNumberFormat {
    char DecimalSeparator = '.';
    char ThousandsSeparator = ',';
};

// The process-wide number settings; only the user interface thread touches them.
extern TNumberFormat NumberFormat;

// Reads the decimal and grouping symbols of the user's numeric locale; a symbol that is
// not exactly one byte gives the default ("." and ","). Never fails.
void LoadNumberFormat();

// Parses decimal number text with the given decimal separator. Never raises and leaves
// the floating-point state as it was.
bool TryParseNumber(std::string_view text, char separator, long double& value);
// As TryParseNumber; invalid text raises EConvertError "'%s' ist kein gültiger Gleitkommawert".
long double ParseNumber(std::string_view text, char separator);
// The regional forms: as above with NumberFormat.DecimalSeparator, read at each call.
bool TryParseNumber(std::string_view text, long double& value);
long double ParseNumber(std::string_view text);

struct TDecimalForm {
    static constexpr std::int16_t InfinityExponent = 32767;
    static constexpr std::int16_t NaNExponent = -32768;

    std::int16_t Exponent = 0; // value = ±0.d1d2… × 10^Exponent, or one of the two marks
    bool Negative = false;
    char Digits[21] = {}; // NUL-terminated, no leading or trailing "0"
};
// precision is taken between 1 and 18. Encodings the processor does not produce (an
// integer bit clear with a non-zero exponent, a pseudo-infinity) give the NaN form.
TDecimalForm ToDecimalForm(long double value, int precision);

// General format with 15 significant digits and the given decimal separator.
std::string FormatNumber(long double value, char separator);
// The regional form: with NumberFormat.DecimalSeparator, read at each call.
std::string FormatNumber(long double value);

// Removes the characters with codes 0 to 32 at both ends.
std::string TrimBlanks(std::string_view text);

// Saves the x87 and SSE floating-point state, sets rounding to nearest, 64-bit precision,
// all exceptions masked, clears the status flags; the destructor restores it all.
class TFloatEnvironment {
public:
    TFloatEnvironment();
    ~TFloatEnvironment();
    TFloatEnvironment(const TFloatEnvironment&) = delete;
    TFloatEnvironment& operator=(const TFloatEnvironment&) = delete;

    // Raises EOverflow, EZeroDivide or EInvalidOp (x87 or SSE) when the matching status
    // flag was set since the construction or the last check, clearing the flags first.
    // Underflow, denormal and inexact flags are no failures; the destructor drops them.
    void Check();
    // Check for the operation that produced result: the result is stored first, so the
    // compiler cannot move that operation after the flags are read.
    void CheckResult(const long double& result) {
        asm volatile("" : : "m"(result));
        Check();
    }

private:
    std::uint16_t m_savedControlWord;
    std::uint16_t m_savedFlags;
    std::uint32_t m_savedMxcsr;
};

// As TryParseNumber, for callers that already hold a TFloatEnvironment (a loop over many
// prices sets the environment up once). It leaves no overflow, division or invalid flag
// of its own behind, and such flags the caller had pending are still set on return.
bool TryParseNumberIn(TFloatEnvironment& environment, std::string_view text, char separator,
                      long double& value);
// Raises EConvertError "'%s' ist kein gültiger Gleitkommawert" for text.
[[noreturn]] void RaiseInvalidFloat(std::string_view text);
