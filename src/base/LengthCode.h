#pragma once
// A count or a length in 7 bits a byte: the low bits first, the high bit set on every byte
// but the last; at most five bytes for 32 bits. The list's records in memory and the
// journal's records of list edits both store their lengths so.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxLengthCodeBytes = 5;

constexpr std::size_t LengthCodeSize(std::uint32_t value) {
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

// Writes the code at `at`; gives the byte after it.
inline unsigned char* PutLengthCode(unsigned char* at, std::uint32_t value) {
    for (; value >= 0x80; value >>= 7)
        *at++ = static_cast<unsigned char>(value | 0x80);
    *at++ = static_cast<unsigned char>(value);
    return at;
}

inline void AppendLengthCode(std::string& out, std::uint32_t value) {
    unsigned char bytes[kMaxLengthCodeBytes];
    const unsigned char* end = PutLengthCode(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

// Reads a code that PutLengthCode wrote into memory this program holds; p moves past it.
inline std::uint32_t TakeLengthCode(const unsigned char*& p) {
    std::uint32_t value = *p & 0x7F;
    for (int shift = 7; *p++ & 0x80; shift += 7)
        value |= static_cast<std::uint32_t>(*p & 0x7F) << shift;
    return value;
}

// Reads a code from bytes that may be damaged, at `at`, which moves past it; false when the
// bytes end inside it or it is no 32-bit value (more than five bytes, or a fifth byte with
// more than the top 4 bits).
inline bool ReadLengthCode(std::string_view bytes, std::size_t& at, std::uint32_t& value) {
    value = 0;
    for (std::size_t i = 0; i < kMaxLengthCodeBytes && at < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (i == kMaxLengthCodeBytes - 1 && byte > 0x0F)
            return false;
        value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}
