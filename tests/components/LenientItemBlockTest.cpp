#include "ListFixtures.h"

#include "components/ItemBlockLayout.h"
#include "components/LenientItemBlock.h"
#include "components/TListView.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace lenient_item_block_test {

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
    list.SetSubItemImage(2, 1, 0x1234);
    AddGift(list, "", {});
    AppendGift(list, {"Stifte", "Cl\xE4re", "Ja", "", "", "3"});
}

TEST(LenientItemBlock, ReadsWhatTheListsOwnReaderAcceptsTheSameWay) {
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
        const TLenientItemBlock result = ReadItemBlockLenient(block, lenient);
        EXPECT_EQ(result.Count, 5);
        EXPECT_EQ(result.EntriesRead, 5);
        EXPECT_EQ(result.ImagesMissing, 0);
        ExpectSameEntries(lenient, strict, 5);
    }
}

TEST(LenientItemBlock, ACutBlockGivesExactlyTheEntriesThatAreWhole) {
    TListView source;
    AddVariedGifts(source);
    const std::string block = WriteBlock(source);
    // Where each record ends in the block.
    std::vector<std::size_t> ends;
    std::size_t p = 8;
    for (int i = 0; i < source.ItemCount(); ++i) {
        const TListItem& item = source.Item(i);
        p += 21 + item.Caption.size();
        for (const std::string& text : item.SubItems)
            p += 1 + text.size();
        ends.push_back(p);
    }
    const std::size_t imagesAt = p;

    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        TListView list;
        const TLenientItemBlock result = ReadItemBlockLenient(block.substr(0, cut), list);
        int whole = 0;
        while (whole < static_cast<int>(ends.size()) && ends[whole] <= cut)
            ++whole;
        ASSERT_EQ(list.ItemCount(), whole) << "cut at " << cut;
        EXPECT_EQ(result.HeaderCut, cut < 8);
        if (cut < imagesAt) {
            // The image section went with the end of the block: the images are those of
            // a new sub-item.
            TListView expected;
            for (int i = 0; i < whole; ++i) {
                const TListItem& item = source.Item(i);
                AddGift(expected, item.Caption, item.SubItems);
                expected.SetItemNumbers(i, item.ImageIndex, item.StateIndex, item.OverlayIndex,
                                        item.Data);
            }
            ExpectSameEntries(list, expected, whole);
            if (cut >= 8 && whole < 5) {
                EXPECT_EQ(result.StopOffset,
                          whole == 0 ? 8 : static_cast<std::int64_t>(ends[whole - 1]));
            }
        } else {
            // Cut inside the image section: the images that are there are taken.
            const std::int64_t present = static_cast<std::int64_t>(cut - imagesAt) / 2;
            EXPECT_EQ(result.ImagesMissing, 10 + 2 + 5 - present) << cut;
            EXPECT_EQ(list.Item(2).SubItemImages[1], present >= 12 ? 0x1234 : -1) << cut;
        }
    }
}

TEST(LenientItemBlock, StopsAtTheFirstEntryThatDoesNotFit) {
    struct {
        const char* name;
        std::string block;
        int entries;
    } cases[] = {
        // Count names three entries, two are there.
        {"count too high",
         [] {
             TBytes b;
             b.I32(0).I32(3);
             ItemRecord(b, "a", {"1"});
             ItemRecord(b, "b", {"2"});
             return b.Str();
         }(),
         2},
        // The second caption's length byte runs past the block.
        {"length beyond the block",
         [] {
             TBytes b;
             b.I32(0).I32(2);
             ItemRecord(b, "a", {"1"});
             b.I32(0).I32(-1).I32(-1).I32(0).I32(0).U8(200).Raw("xy");
             return b.Str();
         }(),
         1},
        // A sub-item count far beyond what the block holds.
        {"sub-item count damaged",
         [] {
             TBytes b;
             b.I32(0).I32(2);
             ItemRecord(b, "a", {"1"});
             ItemRecord(b, "b", {"2"}, 0x01000001);
             return b.Str();
         }(),
         1},
        // Size damaged (below the header): the bytes given bound the block.
        {"size below the header",
         [] {
             TBytes b;
             b.I32(0).I32(1);
             ItemRecord(b, "a", {"1"});
             return b.Str();
         }(),
         1},
        {"negative count", [] { return TBytes().I32(0).I32(-4).Str(); }(), 0},
    };
    for (auto& c : cases) {
        // Size is the block's length, except in the case that damages it.
        if (std::string(c.name) != "size below the header") {
            TBytes size;
            size.I32(static_cast<std::int32_t>(c.block.size()));
            c.block = size.Str() + c.block.substr(4);
        } else {
            c.block[0] = 5;
        }
        TListView list;
        const TLenientItemBlock result = ReadItemBlockLenient(c.block, list);
        EXPECT_EQ(list.ItemCount(), c.entries) << c.name;
        EXPECT_EQ(result.EntriesRead, c.entries) << c.name;
        if (c.entries > 0) {
            EXPECT_EQ(list.Item(0).Caption, "a") << c.name;
        }
    }
}

// The one decoder both readers share, asked about a record at any offset, as a rescue
// looking for the next whole record asks: whole or not, and where it ends.
TEST(LenientItemBlock, TheDecoderTellsWhetherARecordAtAnOffsetIsWholeAndWhereItEnds) {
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

} // namespace lenient_item_block_test
