#include "components/TListItems.h"

#include "base/Failures.h"
#include "base/LittleEndian.h"
#include "base/Messages.h"
#include "components/TListView.h"
#include "persist/properties/TPropertyFiler.h"
#include "persist/stream/TStream.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace {
constexpr std::int64_t kHeaderSize = 8;        // Size and Count
constexpr std::int64_t kRecordFieldsSize = 20; // the five numbers of an item record
constexpr std::size_t kMaxTextLength = 255;    // what one length byte can count
constexpr std::int64_t kImageSize = 2;         // one sub-item image index

std::size_t StoredLength(const std::string& text) {
    return std::min(text.size(), kMaxTextLength);
}

void StoreInt32(unsigned char* at, std::int32_t value) {
    StoreLittleEndian(at, value);
}

std::int32_t LoadInt32(const unsigned char* at) {
    return LoadLittleEndian<std::int32_t>(at);
}

unsigned char* StoreText(unsigned char* at, const std::string& text) {
    const std::size_t length = StoredLength(text);
    *at++ = static_cast<unsigned char>(length);
    return std::copy_n(reinterpret_cast<const unsigned char*>(text.data()), length, at);
}

// Keeps the list in one batch: the view hears a single reset, also after a failure.
class TItemsBatch {
public:
    explicit TItemsBatch(TListView& list) : m_list(list) { m_list.BeginItemsUpdate(); }
    ~TItemsBatch() { m_list.EndItemsUpdate(); }
    TItemsBatch(const TItemsBatch&) = delete;
    TItemsBatch& operator=(const TItemsBatch&) = delete;

private:
    TListView& m_list;
};
} // namespace

void TListItems::DeclareExtraProperties(TPropertyFiler& filer) {
    filer.DeclareBinaryProperty(
        "Data", [this](TStream& in) { ReadItemBlock(in); },
        [this](TStream& out) { WriteItemBlock(out); }, m_owner.ItemCount() > 0);
}

void TListItems::WriteItemBlock(TStream& out) const {
    const int count = m_owner.ItemCount();

    // First pass: the size, with every text cut to what its length byte can count.
    std::int64_t size = kHeaderSize;
    for (int i = 0; i < count; ++i) {
        const TListItem& item = m_owner.Item(i);
        size += kRecordFieldsSize + 1 + StoredLength(item.Caption);
        for (const std::string& text : item.SubItems)
            size += 1 + StoredLength(text) + kImageSize;
    }
    // The Size field is a signed 32-bit number: a larger block cannot be written.
    if (size > INT32_MAX)
        throw EOutOfMemory(std::string(Msg::OutOfMemory));
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]());
    if (!block)
        throw EOutOfMemory(std::string(Msg::OutOfMemory));
    StoreInt32(block.get(), static_cast<std::int32_t>(size));
    StoreInt32(block.get() + 4, count);

    // Second pass: the item records.
    unsigned char* at = block.get() + kHeaderSize;
    for (int i = 0; i < count; ++i) {
        const TListItem& item = m_owner.Item(i);
        StoreInt32(at, item.ImageIndex);
        StoreInt32(at + 4, item.StateIndex);
        StoreInt32(at + 8, item.OverlayIndex);
        StoreInt32(at + 12, static_cast<std::int32_t>(item.SubItems.size()));
        StoreInt32(at + 16, item.Data);
        at = StoreText(at + kRecordFieldsSize, item.Caption);
        for (const std::string& text : item.SubItems)
            at = StoreText(at, text);
    }
    // Third pass: the low 16 bits of every sub-item's image index.
    for (int i = 0; i < count; ++i) {
        for (std::int32_t image : m_owner.Item(i).SubItemImages) {
            StoreLittleEndian(at, static_cast<std::uint16_t>(image));
            at += kImageSize;
        }
    }
    out.WriteBuffer(block.get(), size);
}

void TListItems::ReadItemBlock(TStream& in) {
    TItemsBatch batch(m_owner);
    m_owner.ClearItems();

    unsigned char sizeField[4];
    in.ReadBuffer(sizeField, sizeof sizeField);
    const std::int32_t size = LoadInt32(sizeField);
    if (size >= 0 && size < 4)
        RaiseReadError();
    if (size < kHeaderSize)
        RaiseInvalidValue();
    // Never ask for more memory than the stream can still deliver.
    if (size - 4 > in.Size() - in.Position())
        RaiseReadError();
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]());
    if (!block)
        throw EOutOfMemory(std::string(Msg::OutOfMemory));
    in.ReadBuffer(block.get() + 4, size - 4);
    const unsigned char* const data = block.get();
    const std::int32_t count = LoadInt32(data + 4);

    // Check the whole block before any entry is made, so a block is taken whole or not
    // at all: every record, length byte and sub-item must lie inside Size.
    std::int64_t p = kHeaderSize;
    std::int64_t subItemTotal = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (p + kRecordFieldsSize + 1 > size)
            RaiseInvalidValue();
        std::int64_t q = p + kRecordFieldsSize + 1 + data[p + kRecordFieldsSize];
        if (q > size)
            RaiseInvalidValue();
        const std::int32_t subItemCount = LoadInt32(data + p + 12);
        for (std::int32_t k = 0; k < subItemCount; ++k) {
            if (q + 1 > size || q + 1 + data[q] > size)
                RaiseInvalidValue();
            q += 1 + data[q];
        }
        subItemTotal += std::max(subItemCount, 0);
        p = q;
    }
    const std::int64_t imagesAt = p;
    const bool hasImages = imagesAt < size;
    if (hasImages && size - imagesAt < subItemTotal * kImageSize)
        RaiseInvalidValue();

    // Now make the entries; the image indexes stay -1 when the block has no image section.
    p = kHeaderSize;
    const unsigned char* image = data + imagesAt;
    m_owner.ReserveItems(std::max(count, 0)); // count is checked against the block's size
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* record = data + p;
        TListItem item;
        const std::size_t length = record[kRecordFieldsSize];
        const char* text = reinterpret_cast<const char*>(record + kRecordFieldsSize + 1);
        item.Caption.assign(text, length);
        item.ImageIndex = LoadInt32(record);
        item.OverlayIndex = LoadInt32(record + 8);
        item.StateIndex = LoadInt32(record + 4);
        item.Data = LoadInt32(record + 16);
        const std::int32_t subItemCount = std::max(LoadInt32(record + 12), 0);
        item.SubItems.reserve(static_cast<std::size_t>(subItemCount));
        item.SubItemImages.reserve(static_cast<std::size_t>(subItemCount));
        const unsigned char* at = record + kRecordFieldsSize + 1 + length;
        for (std::int32_t k = 0; k < subItemCount; ++k) {
            const std::size_t subLength = *at;
            item.SubItems.emplace_back(reinterpret_cast<const char*>(at + 1), subLength);
            at += 1 + subLength;
            std::int32_t imageIndex = -1;
            if (hasImages) {
                imageIndex = LoadLittleEndian<std::int16_t>(image);
                image += kImageSize;
            }
            item.SubItemImages.push_back(imageIndex);
        }
        p = at - data;
        m_owner.AppendItem(std::move(item));
    }
    // A list with SortType set orders the entries as their captions and data words are set;
    // one stable sort of the whole block gives that order, and each entry takes its
    // sub-item images along.
    m_owner.SortItems();
}

void TListItems::Assign(const TListItems& other) {
    if (&other == this)
        return;
    TItemsBatch batch(m_owner);
    m_owner.ClearItems();
    for (int i = 0; i < other.m_owner.ItemCount(); ++i)
        m_owner.AppendItem(TListItem(other.m_owner.Item(i)));
}
