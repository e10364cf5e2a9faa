#include "numtext/NumberText.h"

#include "base/LittleEndian.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// The number of decimal digits taken (correctly rounded) before the second rounding.
constexpr int ExactDigits = 18;

} // namespace

TDecimalForm ToDecimalForm(long double value, int precision) {
    TDecimalForm form;

    // The bit fields decide first: the extended format is 64 significand bits with an
    // explicit integer bit, then 15 exponent bits and the sign, little-endian.
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    const auto significand = LoadLittleEndian<std::uint64_t>(bytes);
    const int exponentField = LoadLittleEndian<std::uint16_t>(bytes + 8) & 0x7FFF;
    const bool sign = (bytes[9] & 0x80) != 0;
    constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;

    if (exponentField == 0)
        return form; // zero, and denormals too
    if (exponentField == 0x7FFF) {
        if (significand == integerBit) {
            form.Exponent = TDecimalForm::InfinityExponent;
            form.Negative = sign;
        } else {
            form.Exponent = TDecimalForm::NaNExponent;
        }
        return form;
    }
    if ((significand & integerBit) == 0) {
        // An unnormal (integer bit clear with a non-zero exponent) is no valid number on
        // this processor; it can only come from stored bytes and is shown as NaN.
        form.Exponent = TDecimalForm::NaNExponent;
        return form;
    }

    // d.ddddddddddddddddde±x: the 18 leading digits, rounded to nearest, ties to even,
    // with a carry to the next power already taken into the exponent.
    bytes[9] &= 0x7F;
    long double magnitude;
    std::memcpy(&magnitude, bytes, sizeof bytes);
    char text[64];
    const std::to_chars_result written = std::to_chars(
        text, text + sizeof text, magnitude, std::chars_format::scientific, ExactDigits - 1);
    char digits[ExactDigits];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, ExactDigits - 1);
    const char* exponentText = text + 2 + (ExactDigits - 1) + 1; // past the "e"
    const bool negativeExponent = *exponentText == '-';
    int decimalExponent = 0;
    std::from_chars(exponentText + 1, written.ptr, decimalExponent);
    int exponent = (negativeExponent ? -decimalExponent : decimalExponent) + 1;

    // The second rounding, half away from zero, on the 18 digits.
    const int kept = std::clamp(precision, 1, ExactDigits);
    int length = kept;
    if (kept < ExactDigits && digits[kept] >= '5') {
        int i = kept - 1;
        while (i >= 0 && digits[i] == '9')
            --i;
        if (i < 0) {
            digits[0] = '1';
            length = 1;
            ++exponent;
        } else {
            ++digits[i];
            length = i + 1;
        }
    }
    while (length > 0 && digits[length - 1] == '0')
        --length;

    std::memcpy(form.Digits, digits, static_cast<std::size_t>(length));
    form.Digits[length] = '\0';
    form.Exponent = static_cast<std::int16_t>(exponent);
    form.Negative = sign;
    return form;
}
