/*
 * Formats long double values as text with 15 significant digits, and trims blank characters from
 * both ends of text. FormatNumber takes the rounded digits and exponent from ToDecimalForm, then
 * writes them in fixed or scientific notation with the chosen separator.
 */
#include "numtext/NumberText.h"

#include <cstring>

std::string FormatNumber(long double value, char separator) {
    const TDecimalForm form = ToDecimalForm(value, 15);
    if (form.Exponent == TDecimalForm::InfinityExponent)
        return form.Negative ? "-INF" : "INF";
    if (form.Exponent == TDecimalForm::NaNExponent)
        return "NAN";

    const int exponent = form.Exponent;
    const int count = static_cast<int>(std::strlen(form.Digits));
    std::string text;
    if (form.Negative)
        text += '-';

    // Fixed notation from 0.0001 up to below 10^15, decided on the rounded digits.
    if (count == 0) {
        text += '0';
    } else if (exponent >= -3 && exponent <= 15) {
        // Digits "125" with Exponent -1 give "0.0125": -Exponent zeros go between the separator
        // and the digits.
        if (exponent <= 0) {
            text += '0';
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text.append(form.Digits, static_cast<std::size_t>(count));
        } else {
            // Digits "5" with Exponent 3 are padded to "500", with no separator because no digits
            // remain.
            for (int i = 0; i < exponent; ++i)
                text += i < count ? form.Digits[i] : '0';
            if (count > exponent) {
                text += separator;
                text.append(form.Digits + exponent, static_cast<std::size_t>(count - exponent));
            }
        }
    } else {
        text += form.Digits[0];
        if (count > 1) {
            text += separator;
            text.append(form.Digits + 1, static_cast<std::size_t>(count - 1));
        }
        text += 'E';
        // Exponent counts the digits before the point, so Digits "12" with Exponent 17 give
        // "1.2E16".
        const int power = exponent - 1;
        if (power < 0)
            text += '-';
        text += std::to_string(power < 0 ? -power : power);
    }
    return text;
}

std::string FormatNumber(long double value) {
    return FormatNumber(value, NumberFormat.DecimalSeparator);
}

std::string TrimBlanks(std::string_view text) {
    // The unsigned cast keeps bytes 128 and above from counting as blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}
