#include "numtext/PowersOfTen.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace powers_of_ten_test {

namespace {

// A non-negative integer of any size, little-endian 32-bit limbs: just enough to hold
// 10^4608 exactly and compare it with an extended value.
class TBigInteger {
public:
    explicit TBigInteger(std::uint64_t value) {
        m_limbs = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        Trim();
    }
    void MultiplySmall(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : m_limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    void AddOne() {
        for (std::uint32_t& limb : m_limbs)
            if (++limb != 0)
                return;
        m_limbs.push_back(1);
    }
    void ShiftLeft(int bits) {
        for (; bits >= 16; bits -= 16)
            MultiplySmall(1u << 16);
        if (bits > 0)
            MultiplySmall(1u << bits);
    }
    friend int Compare(const TBigInteger& a, const TBigInteger& b) {
        if (a.m_limbs.size() != b.m_limbs.size())
            return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
        for (std::size_t i = a.m_limbs.size(); i-- > 0;)
            if (a.m_limbs[i] != b.m_limbs[i])
                return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
        return 0;
    }

private:
    void Trim() {
        while (m_limbs.size() > 1 && m_limbs.back() == 0)
            m_limbs.pop_back();
    }
    std::vector<std::uint32_t> m_limbs;
};

TBigInteger PowerOfTen(int k) {
    TBigInteger value(1);
    for (int i = 0; i < k; ++i)
        value.MultiplySmall(10);
    return value;
}

// value = significand × 2^exponent, for a positive normal extended value.
void Decompose(long double value, std::uint64_t& significand, int& exponent) {
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = significand << 8 | bytes[i];
    exponent = ((bytes[9] & 0x7F) << 8 | bytes[8]) - 16383 - 63;
}

// The entry m × 2^e is the nearest extended value to 10^k when 10^k lies between
// (2m - 1) × 2^(e-1) and (2m + 1) × 2^(e-1), on a border only if m is even.
void ExpectNearest(long double entry, int k) {
    std::uint64_t m;
    int e;
    Decompose(entry, m, e);
    ASSERT_TRUE(m >> 63) << "10^" << k << " is not normalised";
    TBigInteger power = PowerOfTen(k);
    TBigInteger lower(m - 1); // 2(m - 1) + 1 = 2m - 1
    lower.MultiplySmall(2);
    lower.AddOne();
    TBigInteger upper(m);
    upper.MultiplySmall(2);
    upper.AddOne();
    if (e - 1 >= 0) {
        lower.ShiftLeft(e - 1);
        upper.ShiftLeft(e - 1);
    } else {
        power.ShiftLeft(1 - e);
    }
    const int fromLower = Compare(power, lower);
    const int fromUpper = Compare(power, upper);
    EXPECT_GE(fromLower, 0) << "10^" << k << " lies below the entry's rounding interval";
    EXPECT_LE(fromUpper, 0) << "10^" << k << " lies above the entry's rounding interval";
    if (fromLower == 0 || fromUpper == 0) {
        EXPECT_EQ(m % 2, 0u) << "10^" << k << ": a tie must go to the even significand";
    }
}

} // namespace

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue) {
    for (int k = 0; k < 32; ++k)
        ExpectNearest(PowersOfTen::Ones[k], k);
    for (int k = 0; k < 16; ++k)
        ExpectNearest(PowersOfTen::ThirtyTwos[k], 32 * k);
    for (int k = 0; k < 10; ++k)
        ExpectNearest(PowersOfTen::FiveTwelves[k], 512 * k);
}

TEST(PowersOfTen, TheCheckRejectsANeighbour) {
    // One unit in the last place off is outside the interval: the check can fail.
    long double neighbour = PowersOfTen::ThirtyTwos[1];
    unsigned char bytes[10];
    std::memcpy(bytes, &neighbour, sizeof bytes);
    bytes[0] ^= 1;
    std::memcpy(&neighbour, bytes, sizeof bytes);
    EXPECT_NONFATAL_FAILURE(ExpectNearest(neighbour, 32), "rounding interval");
}

} // namespace powers_of_ten_test
