#pragma once
// The list's item block as the file holds it: Size and Count, then one record per entry
// (image, state and overlay index, sub-item count, data word; the caption and each sub-item
// as a length byte and its text), then, when the block goes on, the low 16 bits of every
// sub-item's image index in entry order.
#include "base/LittleEndian.h"

#include <cstdint>

namespace ItemBlockLayout {
constexpr std::int64_t kHeaderSize = 8;        // Size and Count
constexpr std::int64_t kRecordFieldsSize = 20; // the five numbers of an item record
constexpr std::int64_t kImageSize = 2;         // one sub-item image index

inline std::int32_t LoadInt32(const unsigned char* at) {
    return LoadLittleEndian<std::int32_t>(at);
}
} // namespace ItemBlockLayout
