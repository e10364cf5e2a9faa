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

// ---- three streams at once ----
// The instruction takes three cycles to give its result but can start one each cycle, so
// three independent pieces are checked side by side and their checksums joined: the checksum
// of A followed by B is that of A run through len(B) zero bytes, plus that of B begun at zero.
// Running through zero bytes is linear over GF(2): a 32 by 32 bit matrix, applied here by
// four tables of 256 entries (Mark Adler's method).

using TMatrix = std::array<std::uint32_t, 32>;

constexpr std::uint32_t Times(const TMatrix& matrix, std::uint32_t vector) {
    std::uint32_t sum = 0;
    for (int n = 0; vector != 0; vector >>= 1, ++n)
        if (vector & 1u)
            sum ^= matrix[static_cast<std::size_t>(n)];
    return sum;
}

constexpr TMatrix Square(const TMatrix& matrix) {
    TMatrix square{};
    for (std::size_t n = 0; n < 32; ++n)
        square[n] = Times(matrix, matrix[n]);
    return square;
}

// The tables that run a checksum through `bytes` zero bytes (a power of two).
using TShift = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr TShift MakeShift(std::size_t bytes) {
    TMatrix op{}; // one zero bit
    op[0] = kPolynomial;
    for (std::size_t n = 1; n < 32; ++n)
        op[n] = 1u << (n - 1);
    for (std::size_t bits = bytes * 8; bits > 1; bits >>= 1)
        op = Square(op);
    TShift shift{};
    for (std::uint32_t n = 0; n < 256; ++n)
        for (std::size_t k = 0; k < 4; ++k)
            shift[k][n] = Times(op, n << (8 * k));
    return shift;
}

constexpr std::size_t kLong = 8192;
constexpr std::size_t kShort = 256;
constexpr TShift kLongShift = MakeShift(kLong);
constexpr TShift kShortShift = MakeShift(kShort);

std::uint64_t Shifted(const TShift& shift, std::uint64_t crc) {
    return shift[0][crc & 0xFFu] ^ shift[1][(crc >> 8) & 0xFFu] ^ shift[2][(crc >> 16) & 0xFFu] ^
           shift[3][(crc >> 24) & 0xFFu];
}

__attribute__((target("sse4.2"))) inline std::uint64_t Word(std::uint64_t crc,
                                                            const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8); // the instruction takes the bytes in memory order
    return _mm_crc32_u64(crc, word);
}

__attribute__((target("sse4.2"))) std::uint32_t ByInstruction(std::uint32_t crc,
                                                               const unsigned char* p,
                                                               std::size_t size) {
    std::uint64_t crc0 = crc;
    for (const auto& [piece, shift] :
         {std::pair{kLong, &kLongShift}, std::pair{kShort, &kShortShift}}) {
        while (size >= 3 * piece) {
            std::uint64_t crc1 = 0, crc2 = 0;
            for (const unsigned char* end = p + piece; p < end; p += 8) {
                crc0 = Word(crc0, p);
                crc1 = Word(crc1, p + piece);
                crc2 = Word(crc2, p + 2 * piece);
            }
            crc0 = Shifted(*shift, crc0) ^ crc1;
            crc0 = Shifted(*shift, crc0) ^ crc2;
            p += 2 * piece;
            size -= 3 * piece;
        }
    }
    for (; size >= 8; p += 8, size -= 8)
        crc0 = Word(crc0, p);
    auto narrow = static_cast<std::uint32_t>(crc0);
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
