// The list tests' fixtures: hand-made item blocks.
#include "../components/ListFixtures.h"

#include "components/ItemBlockLayout.h"
#include "components/TListView.h"
#include "core/ItemBlockRescue.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace itemblockrescue_test {

namespace {

// Every part of every entry, so that two lists compare whole.
void ExpectSameEntries(const TListView& actual, const TListView& expected, int count) {
    ASSERT_EQ(actual.ItemCount(), count);
    for (int i = 0; i < count; ++i) {
        const TListItem& a = actual.Item(i);
        const TListItem& e = expected.Item(i);
        EXPECT_EQ(a.Caption, e.Caption) << i;
        EXPECT_EQ(a.SubItems, e.SubItems) << i;
        EXPECT_EQ(a.SubItemImages, e.SubItemImages) << i;
        EXPECT_EQ(a.ImageIndex, e.ImageIndex) << i;
        EXPECT_EQ(a.StateIndex, e.StateIndex) << i;
        EXPECT_EQ(a.OverlayIndex, e.OverlayIndex) << i;
        EXPECT_EQ(a.Data, e.Data) << i;
    }
}

// Gifts of different lengths, with numbers of their own, so that every cut point falls
// somewhere else in a record.
void AddVariedGifts(TListView& list) {
    AddWorkedExampleGifts(list);
    AddGift(list, std::string(200, 'x'), {"a", std::string(255, 'b')});
    list.SetItemNumbers(2, 3, 4, 5, -6);
    list.SetSubItemImage(2, 1, 200); // the rescue takes sub-item images up to 255 only
    AddGift(list, "", {});
    AppendGift(list, {"Stifte", "Cl\xE4re", "Ja", "", "", "3"});
}

// An undamaged block, with numbers and sub-item images of its own, or without its image
// section: the rescue takes it exactly as the list's own reader does.
TEST(ItemBlockRescue, AnUndamagedBlockGivesWhatTheListsOwnReaderGives) {
    TListView source;
    AddVariedGifts(source);
    const std::string whole = WriteBlock(source);
    // No image section at all; a Size below the bytes given (the rest is no part of it).
    const std::string noImages = [&] {
        std::string block = whole.substr(0, whole.size() - 2 * 10 - 2 * 2 - 2 * 5);
        TBytes size;
        size.I32(static_cast<std::int32_t>(block.size()));
        return size.Str() + block.substr(4);
    }();
    for (const std::string& block : {whole, noImages, whole + "tail"}) {
        TListView strict;
        TMemoryStream in;
        in.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
        in.SetPosition(0);
        strict.Items().ReadItemBlock(in);

        TListView lenient;
        const TItemBlockRescue result = RescueItemBlock(block, {}, lenient);
        EXPECT_EQ(result.Count, 5);
        EXPECT_EQ(result.EntriesRead, 5);
        EXPECT_TRUE(result.Gaps.empty());
        EXPECT_EQ(result.ImagesMissing, 0);
        ExpectSameEntries(lenient, strict, 5);
    }
}

// The one decoder the list's reader and the rescue share, asked about a record at any
// offset, as the rescue looking for the next whole record asks: whole or not, and where it
// ends.
TEST(ItemBlockRescue, TheDecoderTellsWhetherARecordAtAnOffsetIsWholeAndWhereItEnds) {
    TBytes b;
    b.Raw("junk");
    ItemRecord(b, "Buch", {"Anna", ""}); // 4 + 20 + 5 + 5 + 1 = 35
    // A negative count reads as none: the record ends after its caption "x".
    b.I32(0).I32(-1).I32(-1).I32(-3).I32(0).Short("x").Short("y");
    const std::string bytes = b.Str();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t limit = 0; limit <= size; ++limit) {
        const ItemBlockLayout::TRecordExtent first = ItemBlockLayout::DecodeRecord(data, 4, limit);
        EXPECT_EQ(first.Whole, limit >= 35) << limit;
        if (first.Whole) {
            EXPECT_EQ(first.End, 35);
            EXPECT_EQ(first.SubItemCount, 2);
        }
        const ItemBlockLayout::TRecordExtent second =
            ItemBlockLayout::DecodeRecord(data, 35, limit);
        EXPECT_EQ(second.Whole, limit >= 35 + 22) << limit;
        if (second.Whole) {
            EXPECT_EQ(second.End, 35 + 22);
            EXPECT_EQ(second.SubItemCount, 0);
        }
    }
    // A record decoded at a later offset gives its parts.
    ItemBlockLayout::TEntryDecoder entries(data, size, 0);
    entries.SetOffset(4);
    const TItemParts parts = entries.Next();
    ASSERT_EQ(parts.Texts.size(), 3u);
    EXPECT_EQ(parts.Texts[0], "Buch");
    EXPECT_EQ(parts.Texts[1], "Anna");
    EXPECT_EQ(parts.Texts[2], "");
    EXPECT_TRUE(parts.SubItemImages.empty());
    EXPECT_EQ(parts.Numbers, (TItemNumbers{0, -1, -1, 0}));
    EXPECT_EQ(entries.Offset(), 35);
}

} // namespace

} // namespace itemblockrescue_test
