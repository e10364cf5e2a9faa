#pragma once
// Little-endian fields of the stored formats (the component stream, the list's item block,
// the extended float's bytes), written and read byte by byte with shifts, so that the
// host's byte order never matters.
#include <cstddef>
#include <type_traits>

template <typename T> void StoreLittleEndian(unsigned char* at, T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <typename T> T LoadLittleEndian(const unsigned char* at) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(at[i]) << (8 * i)));
    return static_cast<T>(bits);
}
