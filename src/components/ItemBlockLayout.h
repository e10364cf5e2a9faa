#pragma once
// The list's item block as the file holds it: Size and Count, then one record per entry
// (image, state and overlay index, sub-item count, data word; the caption and each sub-item
// as a length byte and its text), then, when the block goes on, the low 16 bits of every
// sub-item's image index in entry order.
//
// The one decoder of that block. The list's own reader takes every entry whole or fails;
// the rescue of a damaged file takes the entries up to the first that is not whole (and
// may look for the next record that is). Both walk the records with DecodeRecord and make
// the entries with TEntryDecoder.
#include "base/LittleEndian.h"
#include "components/TItemStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ItemBlockLayout {
constexpr std::int64_t kHeaderSize = 8;        // Size and Count
constexpr std::int64_t kRecordFieldsSize = 20; // the five numbers of an item record
constexpr std::int64_t kImageSize = 2;         // one sub-item image index
constexpr std::size_t kMaxTextLength = 255;    // what a text's length byte can count

inline std::int32_t LoadInt32(const unsigned char* at) {
    return LoadLittleEndian<std::int32_t>(at);
}

// What the bytes at one offset say about the item record that would begin there.
struct TRecordExtent {
    bool Whole = false;            // its five numbers and every text lie before the limit
    std::int64_t End = 0;          // the offset just past its last text (when Whole)
    std::int32_t SubItemCount = 0; // as the record counts them; a negative count reads as none
};

// Decodes the extent of the record at offset in block[0, limit), never reading at or past
// limit.
inline TRecordExtent DecodeRecord(const unsigned char* block, std::int64_t offset,
                                  std::int64_t limit) {
    TRecordExtent record;
    if (offset < 0 || offset + kRecordFieldsSize + 1 > limit)
        return record;
    record.SubItemCount = std::max(LoadInt32(block + offset + 12), 0);
    std::int64_t q = offset + kRecordFieldsSize + 1 + block[offset + kRecordFieldsSize];
    for (std::int32_t k = 0; k < record.SubItemCount; ++k) {
        if (q + 1 > limit)
            return record;
        q += 1 + block[q];
    }
    record.Whole = q <= limit;
    record.End = q;
    return record;
}

// The records of a block from its first on, up to Count or the first that is not whole.
struct TRecordRun {
    std::int32_t Entries = 0;       // whole records in a row
    std::int64_t End = kHeaderSize; // where the first record not taken begins
    std::int64_t SubItemTotal = 0;
    std::int32_t MostSubItems = 0;
};

inline TRecordRun DecodeRecords(const unsigned char* block, std::int32_t count,
                                std::int64_t limit) {
    TRecordRun run;
    while (run.Entries < count) {
        const TRecordExtent record = DecodeRecord(block, run.End, limit);
        if (!record.Whole)
            break;
        run.SubItemTotal += record.SubItemCount;
        run.MostSubItems = std::max(run.MostSubItems, record.SubItemCount);
        run.End = record.End;
        ++run.Entries;
    }
    return run;
}

// How many sub-item image indexes the image section holds from imagesAt up to limit, at
// most one for each of subItemTotal sub-items.
inline std::int64_t ImagesHeld(std::int64_t imagesAt, std::int64_t limit,
                               std::int64_t subItemTotal) {
    return std::clamp<std::int64_t>((limit - imagesAt) / kImageSize, 0, subItemTotal);
}

// Makes entries of whole records (as DecodeRecord found them), one after another from the
// first record on, and gives each its sub-item images from the image section while it
// lasts; a sub-item past its end keeps -1. The parts point into the block and into this
// decoder, and stay valid until the next entry is decoded.
class TEntryDecoder {
public:
    TEntryDecoder(const unsigned char* block, std::int64_t imagesAt, std::int64_t imagesHeld)
        : m_block(block), m_image(block + imagesAt), m_imagesLeft(imagesHeld) {}

    // The offset of the next record; a rescue that skips bytes moves it to the next whole
    // record it found.
    std::int64_t Offset() const { return m_offset; }
    void SetOffset(std::int64_t offset) { m_offset = offset; }

    TItemParts Next() {
        const unsigned char* record = m_block + m_offset;
        const auto subItemCount = static_cast<std::size_t>(std::max(LoadInt32(record + 12), 0));
        m_texts.resize(std::max(m_texts.size(), subItemCount + 1));
        const unsigned char* at = record + kRecordFieldsSize;
        for (std::size_t t = 0; t <= subItemCount; ++t) {
            m_texts[t] = {reinterpret_cast<const char*>(at + 1), *at};
            at += 1 + *at;
        }
        m_offset = at - m_block;
        // No image index left: every sub-item's is -1, which no images at all say.
        std::size_t images = 0;
        if (m_imagesLeft > 0 && subItemCount > 0) {
            images = subItemCount;
            m_images.resize(std::max(m_images.size(), images));
            for (std::size_t k = 0; k < images; ++k) {
                m_images[k] = -1;
                if (m_imagesLeft > 0) {
                    m_images[k] = LoadLittleEndian<std::int16_t>(m_image);
                    m_image += kImageSize;
                    --m_imagesLeft;
                }
            }
        }
        // The numbers as the record holds them: image, state, overlay, then the data word.
        const TItemNumbers numbers{LoadInt32(record), LoadInt32(record + 4), LoadInt32(record + 8),
                                   LoadInt32(record + 16)};
        return TItemParts{numbers, {m_texts.data(), subItemCount + 1}, {m_images.data(), images}};
    }

private:
    const unsigned char* m_block;
    const unsigned char* m_image;
    std::int64_t m_imagesLeft;
    std::int64_t m_offset = kHeaderSize;
    std::vector<std::string_view> m_texts;
    std::vector<std::int32_t> m_images;
};
} // namespace ItemBlockLayout
