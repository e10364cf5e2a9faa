#include "base/Crc32c.h"

#include <array>
#include <cstring>
#include <nmmintrin.h>

namespace {

// The reflected polynomial 0x1EDC6F41.
constexpr std::uint32_t kPolynomial = 0x82F63B78u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1u) ? kPolynomial : 0u);
        table[byte] = crc;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

std::uint32_t ByTable(std::uint32_t crc, const unsigned char* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        crc = kTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

__attribute__((target("sse4.2"))) std::uint32_t ByInstruction(std::uint32_t crc,
                                                               const unsigned char* p,
                                                               std::size_t size) {
    std::uint64_t wide = crc;
    while (size >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8); // the instruction takes the bytes in memory order
        wide = _mm_crc32_u64(wide, word);
        p += 8;
        size -= 8;
    }
    std::uint32_t narrow = static_cast<std::uint32_t>(wide);
    while (size-- > 0)
        narrow = _mm_crc32_u8(narrow, *p++);
    return narrow;
}

bool HasInstruction() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.2"));
    return has;
}

} // namespace

std::uint32_t Crc32c(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    crc = HasInstruction() ? ByInstruction(crc, p, size) : ByTable(crc, p, size);
    return ~crc;
}
