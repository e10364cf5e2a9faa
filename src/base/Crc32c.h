#pragma once
// CRC-32C (the Castagnoli polynomial, as iSCSI and ext4 use it): the checksum of the session
// journal's records and of the gift list file's text. Computed with the processor's crc32
// instruction where it has one, else by table.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Continues a checksum over more bytes: Crc32c(Crc32c(0, a), b) == Crc32c(0, a + b).
std::uint32_t Crc32c(std::uint32_t crc, const void* data, std::size_t size);
inline std::uint32_t Crc32c(std::uint32_t crc, std::string_view bytes) {
    return Crc32c(crc, bytes.data(), bytes.size());
}
