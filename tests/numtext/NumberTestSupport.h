#pragma once
// Helpers of the number text tests: the exact bits of an extended value, compared and
// shown as hex.
#include "numtext/NumberText.h"
#include "support/SeparatorScope.h"

#include <cstdio>
#include <cstring>
#include <string>

// Operands the compiler cannot fold, so the operations really run on the x87 unit and the
// quotients are computed in extended precision.
inline volatile long double g_huge = 0x1p16383L;
inline volatile long double g_zero = 0;
inline volatile long double g_one = 1;
inline volatile long double g_two = 2;
inline volatile long double g_three = 3;

// The ten bytes of the extended format as sign/exponent and significand, e.g.
// "3FFF:8000000000000000".
inline std::string ExtendedBits(long double value) {
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    char text[32];
    std::snprintf(text, sizeof text, "%02X%02X:", bytes[9], bytes[8]);
    std::string result = text;
    for (int i = 7; i >= 0; --i) {
        std::snprintf(text, sizeof text, "%02X", bytes[i]);
        result += text;
    }
    return result;
}

// An extended value from its sign/exponent field and significand.
inline long double ExtendedFromBits(unsigned signExponent, unsigned long long significand) {
    unsigned char bytes[16] = {};
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(significand >> (8 * i));
    bytes[8] = static_cast<unsigned char>(signExponent);
    bytes[9] = static_cast<unsigned char>(signExponent >> 8);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
