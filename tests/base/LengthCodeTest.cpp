/*
 * Checks a variable-length code for 32-bit values that stores seven bits per byte, low group
 * first, with the high bit set while more bytes follow. AppendLengthCode writes the code and
 * LengthCodeSize predicts its byte count. TakeLengthCode reads through a bare pointer and moves
 * the pointer past the code. ReadLengthCode reads at an offset in a string and refuses truncated
 * or oversized codes.
 */
#include "base/LengthCode.h"

#include <gtest/gtest.h>

#include <string>

namespace length_code_test {

// Worked case: 300 is 0x12C, so its low seven bits 0x2C with the high bit set give 0xAC, and 300
// >> 7 = 2 gives the last byte 0x02.
TEST(LengthCode, ValuesAndTheirBytes) {
    const struct {
        std::uint32_t value;
        std::string bytes;
    } cases[] = {
        {0, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\x80\x01"},
        {300, "\xAC\x02"},
        {0x3FFF, "\xFF\x7F"},
        {0x4000, "\x80\x80\x01"},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF\x0F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string out = "x";
        AppendLengthCode(out, c.value);
        EXPECT_EQ(out, "x" + c.bytes);
        EXPECT_EQ(LengthCodeSize(c.value), c.bytes.size());

        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(TakeLengthCode(p), c.value);
        EXPECT_EQ(p, reinterpret_cast<const unsigned char*>(c.bytes.data() + c.bytes.size()));

        std::size_t at = 1;
        std::uint32_t read = 0;
        // Reading starts after the leading x, and the appended rest shows that it stops exactly at
        // the code's end.
        ASSERT_TRUE(ReadLengthCode(out + "rest", at, read));
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(at, out.size());
    }
}

TEST(LengthCode, DamagedBytesAreNoCode) {
    const std::string cases[] = {
        "",                         // nothing
        "\x80",                     // cut short
        "\xFF\xFF\xFF\xFF",         // cut short at four bytes
        "\xFF\xFF\xFF\xFF\x10",     // a fifth byte above 32 bits
        "\x80\x80\x80\x80\x80\x01", // six bytes
    };
    for (const std::string& bytes : cases) {
        std::size_t at = 0;
        std::uint32_t value = 0;
        EXPECT_FALSE(ReadLengthCode(bytes, at, value)) << bytes.size();
    }
}

} // namespace length_code_test
