#include "components/TListItems.h"

#include "base/Failures.h"
#include "base/LittleEndian.h"
#include "base/Messages.h"
#include "components/ItemBlockLayout.h"
#include "components/TListView.h"
#include "persist/properties/TPropertyFiler.h"
#include "persist/stream/TStream.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

using namespace ItemBlockLayout;

namespace {
std::size_t StoredLength(std::string_view text) {
    return std::min(text.size(), kMaxTextLength);
}

void StoreInt32(unsigned char* at, std::int32_t value) {
    StoreLittleEndian(at, value);
}

unsigned char* StoreText(unsigned char* at, std::string_view text) {
    const std::size_t length = StoredLength(text);
    *at++ = static_cast<unsigned char>(length);
    return std::copy_n(reinterpret_cast<const unsigned char*>(text.data()), length, at);
}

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
        const TItemView item = m_owner.ItemView(i);
        size += kRecordFieldsSize + item.SubItemCount() * kImageSize;
        item.ForEachText([&](std::string_view text) { size += 1 + StoredLength(text); });
    }
    // The Size field is a signed 32-bit number: a larger block cannot be written.
    if (size > INT32_MAX)
        throw EOutOfMemory(std::string(Msg::OutOfMemory));
    // A stream that gives room in place (a memory stream) takes the block there: its room is
    // the block's buffer, and the block is complete before anything else can read the
    // stream.
    std::unique_ptr<unsigned char[]> buffer;
    unsigned char* block = nullptr;
    try {
        block = reinterpret_cast<unsigned char*>(out.RoomInPlace(size));
    } catch (const EStreamError&) {
        throw EOutOfMemory(std::string(Msg::OutOfMemory));
    }
    if (!block) {
        buffer.reset(new (std::nothrow) unsigned char[size]);
        if (!buffer)
            throw EOutOfMemory(std::string(Msg::OutOfMemory));
        block = buffer.get();
    }
    StoreInt32(block, static_cast<std::int32_t>(size));
    StoreInt32(block + 4, count);

    // Second pass: the item records.
    unsigned char* at = block + kHeaderSize;
    for (int i = 0; i < count; ++i) {
        const TItemView item = m_owner.ItemView(i);
        const TItemNumbers numbers = item.Numbers();
        StoreInt32(at, numbers.ImageIndex);
        StoreInt32(at + 4, numbers.StateIndex);
        StoreInt32(at + 8, numbers.OverlayIndex);
        StoreInt32(at + 12, item.SubItemCount());
        StoreInt32(at + 16, numbers.Data);
        at += kRecordFieldsSize;
        item.ForEachText([&](std::string_view text) { at = StoreText(at, text); });
    }
    // Third pass: the low 16 bits of every sub-item's image index.
    for (int i = 0; i < count; ++i) {
        const TItemView item = m_owner.ItemView(i);
        for (int k = 0; k < item.SubItemCount(); ++k) {
            StoreLittleEndian(at, static_cast<std::uint16_t>(item.SubItemImage(k)));
            at += kImageSize;
        }
    }
    if (buffer)
        out.WriteBuffer(buffer.get(), size);
}

void TListItems::ReadItemBlock(TStream& in) {
    TListView::TItemsBatch batch(m_owner);
    m_owner.ClearItems();

    // Where the stream holds the block in memory, it is read in place.
    const auto* here = reinterpret_cast<const unsigned char*>(in.BytesInPlace());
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
    // The whole block in one buffer (whose first four bytes are never read), unless in place.
    std::unique_ptr<unsigned char[]> buffer;
    const unsigned char* data = here;
    if (data) {
        in.Seek(size - 4, TSeekOrigin::Current);
    } else {
        buffer.reset(new (std::nothrow) unsigned char[size]());
        if (!buffer)
            throw EOutOfMemory(std::string(Msg::OutOfMemory));
        in.ReadBuffer(buffer.get() + 4, size - 4);
        data = buffer.get();
    }
    const std::int32_t count = LoadInt32(data + 4);

    // Check the whole block before any entry is made, so a block is taken whole or not
    // at all: every record, length byte and sub-item must lie inside Size.
    const TRecordRun records = DecodeRecords(data, count, size);
    if (records.Entries < count)
        RaiseInvalidValue();
    const bool hasImages = records.End < size;
    if (hasImages && ImagesHeld(records.End, size, records.SubItemTotal) < records.SubItemTotal)
        RaiseInvalidValue();

    // Now make the entries; the image indexes stay -1 when the block has no image section.
    TEntryDecoder entries(data, records.End, hasImages ? records.SubItemTotal : 0);
    m_owner.ReserveItems(records.Entries);
    for (std::int32_t i = 0; i < records.Entries; ++i)
        m_owner.AppendItem(entries.Next());
    // A list with SortType set orders the entries as their captions and data words are set;
    // one stable sort of the whole block gives that order, and each entry takes its
    // sub-item images along.
    m_owner.SortItems();
}

void TListItems::Assign(const TListItems& other) {
    if (&other == this)
        return;
    TListView::TItemsBatch batch(m_owner);
    m_owner.ClearItems();
    for (int i = 0; i < other.m_owner.ItemCount(); ++i)
        m_owner.AppendItem(other.m_owner.Item(i));
}
