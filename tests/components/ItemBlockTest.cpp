#include "ListFixtures.h"

#include "base/Failures.h"
#include "base/Messages.h"
#include "components/TListView.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

namespace item_block_test {

namespace {

void ReadBlock(TListView& list, std::string_view bytes) {
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    in.SetPosition(0);
    list.Items().ReadItemBlock(in);
}

// Size at offset 0 is patched in, so cases only give the rest of the block.
std::string WithSize(std::string block) {
    TBytes size;
    size.I32(static_cast<std::int32_t>(block.size() + 4));
    return size.Str() + block;
}

class TCountingObserver : public TListViewObserver {
public:
    void ItemsReset() override { ++Resets; }
    void ItemInserted(int) override { ++Inserts; }
    int Resets = 0;
    int Inserts = 0;
};

TEST(ItemBlock, WorkedExampleByteForByte) {
    TListView list;
    AddWorkedExampleGifts(list);
    TBytes expected;
    expected.I32(125).I32(2);
    ItemRecord(expected, "Buch", {"Anna", "Ja", "Buchladen", "", "12,50"});
    ItemRecord(expected, "Schal", {"Ben", "Nein", "Markt", "rot", "8"});
    for (int i = 0; i < 10; ++i)
        expected.I16(-1);
    ASSERT_EQ(expected.Str().size(), 125u);
    EXPECT_EQ(WriteBlock(list), expected.Str());
}

TEST(ItemBlock, RoundTripKeepsNumbersAndCutsLongTexts) {
    TListView list;
    AddGift(list, std::string(300, 'x'), {std::string(256, 'y'), "\xFC"});
    list.SetItemNumbers(0, 7, 3, 2, -5);
    list.SetSubItemImage(0, 0, 12);
    list.SetSubItemImage(0, 1, -32768);
    AddGift(list, "", {}); // no sub-items: nothing in the image section
    const std::string block = WriteBlock(list);
    EXPECT_EQ(block.size(), 8u + (21 + 255 + 258 + 4) + 21);

    TListView back;
    ReadBlock(back, block);
    ASSERT_EQ(back.ItemCount(), 2);
    const TListItem& item = back.Item(0);
    EXPECT_EQ(item.Caption, std::string(255, 'x'));
    EXPECT_EQ(item.SubItems, (std::vector<std::string>{std::string(255, 'y'), "\xFC"}));
    EXPECT_EQ(item.SubItemImages, (std::vector<std::int32_t>{12, -32768}));
    EXPECT_EQ(item.ImageIndex, 7);
    EXPECT_EQ(item.StateIndex, 3);
    EXPECT_EQ(item.OverlayIndex, 2);
    EXPECT_EQ(item.Data, -5);
    EXPECT_EQ(back.Item(1).Caption, "");
    EXPECT_TRUE(back.Item(1).SubItems.empty());
    // The list itself keeps the full text; only the block is cut.
    EXPECT_EQ(list.Item(0).Caption.size(), 300u);
}

TEST(ItemBlock, ImageSectionVariants) {
    struct Case {
        const char* name;
        std::string images;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"none", "", {-1, -1, -1}},
        {"FF FF, 00 80, 05 00", std::string("\xFF\xFF\x00\x80\x05\x00", 6), {-1, -32768, 5}},
        {"longer than needed", std::string("\x01\x00\x02\x00\x03\x00\x09\x09", 8), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes body;
        body.I32(1);
        ItemRecord(body, "Buch", {"Anna", "Ja", "x"});
        TListView list;
        ReadBlock(list, WithSize(body.Str() + c.images));
        ASSERT_EQ(list.ItemCount(), 1);
        EXPECT_EQ(list.Item(0).SubItemImages, c.expected);
    }
}

TEST(ItemBlock, SubItemCountDecidesTheEntry) {
    TBytes body;
    body.I32(2);
    ItemRecord(body, "Drei", {"a", "b", "c"});
    ItemRecord(body, "Keine", {}, -4); // a negative count reads no sub-items
    TListView list;
    ReadBlock(list, WithSize(body.Str()));
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Item(0).SubItems, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list.Item(1).SubItems.empty());
    EXPECT_THROW(list.SubItem(0, 4), EStringListError);
}

TEST(ItemBlock, EmptyBlockRemovesAllEntriesInOneReset) {
    TListView list;
    AddWorkedExampleGifts(list);
    TCountingObserver observer;
    list.SetObserver(&observer);
    TBytes block;
    block.I32(8).I32(0);
    ReadBlock(list, block.Str());
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(observer.Resets, 1);

    TBytes two;
    two.I32(2);
    ItemRecord(two, "a", {});
    ItemRecord(two, "b", {});
    ReadBlock(list, WithSize(two.Str()));
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(observer.Resets, 2);
    EXPECT_EQ(observer.Inserts, 0);
}

TEST(ItemBlock, ASortedListOrdersTheBlocksEntries) {
    // Caption and data word of each entry; its one sub-item and that sub-item's image
    // index are the entry's place in the block, so they show where each entry went.
    const struct {
        std::string_view caption;
        std::int32_t data;
    } entries[] = {{"b", 2}, {"A", 3}, {"\xE4", 1}, {"a", 1}, {"B", 1}};
    TBytes body;
    body.I32(5);
    for (int i = 0; i < 5; ++i) {
        body.I32(0).I32(-1).I32(-1).I32(1).I32(entries[i].data);
        body.Short(entries[i].caption).Short(std::to_string(i));
    }
    for (int i = 0; i < 5; ++i)
        body.I16(i);
    const std::string block = WithSize(body.Str());

    const struct {
        TSortType sortType;
        std::vector<int> order; // block places, in the list's order
    } cases[] = {
        {TSortType::stNone, {0, 1, 2, 3, 4}},
        {TSortType::stText, {1, 3, 2, 0, 4}}, // A = a before \xE4, then b = B
        {TSortType::stData, {2, 3, 4, 0, 1}}, // 1, 1, 1, 2, 3
        {TSortType::stBoth, {3, 1, 2, 4, 0}}, // a (1) before A (3), B (1) before b (2)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sortType));
        TListView list;
        list.SetSortType(c.sortType);
        TCountingObserver observer;
        list.SetObserver(&observer);
        ReadBlock(list, block);
        EXPECT_EQ(observer.Resets, 1);
        ASSERT_EQ(list.ItemCount(), 5);
        for (int i = 0; i < 5; ++i) {
            const TListItem& item = list.Item(i);
            const int place = c.order[static_cast<std::size_t>(i)];
            EXPECT_EQ(item.Caption, entries[place].caption) << i;
            EXPECT_EQ(item.Data, entries[place].data) << i;
            EXPECT_EQ(item.SubItems, std::vector<std::string>{std::to_string(place)}) << i;
            EXPECT_EQ(item.SubItemImages, std::vector<std::int32_t>{place}) << i;
        }
    }
}

TEST(ItemBlock, InconsistentBlocksAreRefusedWhole) {
    const std::string invalid(Msg::InvalidPropertyValue);
    const std::string readError(Msg::ReadError);
    TBytes oneGift;
    ItemRecord(oneGift, "Buch", {"Anna", "Ja"});
    const std::string record = oneGift.Str();

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    std::vector<Case> cases;
    auto block = [](auto build) {
        TBytes b;
        build(b);
        return b.Str();
    };
    cases.push_back({"Size 0", block([](TBytes& b) { b.I32(0).I32(0); }), readError});
    cases.push_back({"Size 3", block([](TBytes& b) { b.I32(3).I32(0); }), readError});
    cases.push_back({"Size 4", block([](TBytes& b) { b.I32(4).I32(0); }), invalid});
    cases.push_back({"Size 7", block([](TBytes& b) { b.I32(7).I32(0); }), invalid});
    cases.push_back({"Size negative", block([](TBytes& b) { b.I32(-8).I32(0); }), invalid});
    cases.push_back(
        {"Size beyond the stream", block([](TBytes& b) { b.I32(0x7FFFFFFF).I32(0); }), readError});
    cases.push_back({"Size field cut", std::string("\x08\x00", 2), readError});
    cases.push_back({"Count beyond Size",
                     block([&](TBytes& b) { b.I32(8 + (int)record.size()).I32(2).Raw(record); }),
                     invalid});
    cases.push_back({"huge Count", block([](TBytes& b) { b.I32(8).I32(0x7FFFFFFF); }), invalid});
    cases.push_back({"caption length beyond Size", block([](TBytes& b) {
                         b.I32(8 + 21 + 2).I32(1).I32(0).I32(-1).I32(-1).I32(0).I32(0);
                         b.U8(5).Raw("ab");
                     }),
                     invalid});
    cases.push_back({"SubItemCount beyond Size", block([](TBytes& b) {
                         TBytes r;
                         ItemRecord(r, "Buch", {"Anna"}, 3);
                         b.I32(8 + (int)r.Str().size()).I32(1).Raw(r.Str());
                     }),
                     invalid});
    cases.push_back({"short image section", block([&](TBytes& b) {
                         b.I32(8 + (int)record.size() + 3).I32(1).Raw(record).I16(-1).U8(0xFF);
                     }),
                     invalid});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TListView list;
        AddWorkedExampleGifts(list);
        try {
            ReadBlock(list, c.bytes);
            ADD_FAILURE() << "no failure";
        } catch (const EReadError& failure) {
            EXPECT_EQ(failure.Message(), c.message);
        }
        // The old entries are gone and nothing of the refused block was taken.
        EXPECT_EQ(list.ItemCount(), 0);
    }
}

} // namespace

} // namespace item_block_test
