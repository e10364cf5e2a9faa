#include "base/Crc32c.h"

#include <gtest/gtest.h>

#include <string>

namespace crc32c_test {

// The check values of CRC-32C (RFC 3720, appendix B.4, and the usual "123456789").
TEST(Crc32c, KnownValues) {
    EXPECT_EQ(Crc32c(0, ""), 0u);
    EXPECT_EQ(Crc32c(0, "123456789"), 0xE3069283u);
    EXPECT_EQ(Crc32c(0, std::string(32, '\0')), 0x8A9136AAu);
    EXPECT_EQ(Crc32c(0, std::string(32, '\xFF')), 0x62A8AB43u);
    std::string ascending;
    for (int i = 0; i < 32; ++i)
        ascending.push_back(static_cast<char>(i));
    EXPECT_EQ(Crc32c(0, ascending), 0x46DD794Eu);
}

TEST(Crc32c, ContinuesOverPiecesOfAnyLength) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text.push_back(static_cast<char>(i * 37 + 11));
    const std::uint32_t whole = Crc32c(0, text);
    for (std::size_t cut = 0; cut <= text.size(); cut += 7)
        EXPECT_EQ(Crc32c(Crc32c(0, std::string_view(text).substr(0, cut)),
                         std::string_view(text).substr(cut)),
                  whole)
            << cut;
}

// Long runs go three pieces at a time and are joined: the same checksum as byte by byte.
TEST(Crc32c, LongRunsGiveWhatByteByByteGives) {
    std::string text(100003, '\0');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (std::size_t length : {std::size_t{24576}, std::size_t{24577}, std::size_t{50000}, text.size()}) {
        std::uint32_t byByte = 0;
        for (std::size_t i = 0; i < length; ++i)
            byByte = Crc32c(byByte, text.data() + i, 1);
        EXPECT_EQ(Crc32c(0, text.data(), length), byByte) << length;
    }
}

} // namespace crc32c_test
