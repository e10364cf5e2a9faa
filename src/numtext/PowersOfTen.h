#pragma once
// The three tables of powers of ten that scale a decimal number: each entry is the
// extended value nearest to its power of ten (the first 28 are exact).
namespace PowersOfTen {
extern const long double Ones[32];        // 10^k, k = 0..31
extern const long double ThirtyTwos[16];  // 10^(32k), k = 0..15
extern const long double FiveTwelves[10]; // 10^(512k), k = 0..9
} // namespace PowersOfTen
