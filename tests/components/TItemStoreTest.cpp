// The packed store of a list's entries: every shape of entry reads back exactly, and a long
// run of changes (an entry rewritten from views of its own record, entries erased, the
// garbage compacted away) leaves exactly the entries a plain model holds.
#include "components/TItemStore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace titem_store_test {

namespace {

struct TEntry {
    TItemNumbers Numbers;
    std::vector<std::string> Texts; // the caption, then the sub-items
    std::vector<std::int32_t> Images;

    bool operator==(const TEntry&) const = default;
};

TItemParts PartsOf(const TEntry& entry, std::vector<std::string_view>& texts) {
    texts.assign(entry.Texts.begin(), entry.Texts.end());
    return {entry.Numbers, texts, entry.Images};
}

void Append(TItemStore& store, const TEntry& entry) {
    std::vector<std::string_view> texts;
    store.Append(PartsOf(entry, texts));
}

TEntry Read(const TItemStore& store, int index) {
    const TItemView view = store.View(index);
    TEntry entry{view.Numbers(), {}, {}};
    view.ForEachText([&](std::string_view text) { entry.Texts.emplace_back(text); });
    EXPECT_EQ(static_cast<int>(entry.Texts.size()), view.SubItemCount() + 1);
    bool anyImage = false;
    for (int k = 0; k < view.SubItemCount(); ++k) {
        EXPECT_EQ(view.Text(k + 1), entry.Texts[static_cast<std::size_t>(k) + 1]);
        entry.Images.push_back(view.SubItemImage(k));
        anyImage = anyImage || entry.Images.back() != -1;
    }
    if (!anyImage)
        entry.Images.clear(); // "every one -1" is written as none
    return entry;
}

void ExpectSame(const TItemStore& store, const std::vector<TEntry>& model) {
    ASSERT_EQ(store.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < store.Count(); ++i)
        ASSERT_EQ(Read(store, i), model[static_cast<std::size_t>(i)]) << "entry " << i;
}

} // namespace

TEST(ItemStore, EveryShapeOfEntryReadsBackExactly) {
    const std::string control("a\0b\r\n\xE4", 6);
    const std::vector<TEntry> shapes = {
        {{}, {""}, {}}, // a caption only, empty
        {{}, {"Buch", "Anna", "Ja", "Laden", "rot", "12,50"}, {}},
        {{1, 2, 3, 4}, {"Zahlen"}, {}},               // numbers other than a new entry's
        {{0, -1, -1, -7}, {"Daten", "x"}, {}},        // only the data word differs
        {{}, {"Bilder", "a", "b", "c"}, {-1, 5, -1}}, // one sub-item image set
        {{}, {"Bilder", "a"}, {-1}},                  // every image -1: kept as none
        {{}, {control, std::string(127, 'x'), std::string(128, 'y'), std::string(16384, 'z')}, {}},
        {{}, {std::string(300000, 'g')}, {}},            // longer than the first block
        {{}, {std::string(5 << 20, 'h'), "danach"}, {}}, // longer than any block
        {{9, 9, 9, 9}, std::vector<std::string>(200, "s"), std::vector<std::int32_t>(199, 2)},
    };
    TItemStore store;
    for (const TEntry& entry : shapes)
        Append(store, entry);
    std::vector<TEntry> expected = shapes;
    expected[5].Images.clear();
    ExpectSame(store, expected);
}

TEST(ItemStore, ChangesAndCompactionKeepExactlyTheLiveEntries) {
    std::mt19937 random(20261217);
    const auto text = [&](std::size_t longest) {
        std::string s(random() % (longest + 1), ' ');
        for (char& c : s)
            c = static_cast<char>(random() % 256);
        return s;
    };
    const auto entry = [&] {
        TEntry e;
        if (random() % 4 == 0)
            e.Numbers = {static_cast<std::int32_t>(random() % 5), -1, -1,
                         static_cast<std::int32_t>(random())};
        const int subItems = static_cast<int>(random() % 7);
        e.Texts.push_back(text(300));
        for (int k = 0; k < subItems; ++k)
            e.Texts.push_back(text(40));
        if (subItems > 0 && random() % 5 == 0)
            e.Images.assign(static_cast<std::size_t>(subItems),
                            static_cast<std::int32_t>(random() % 3));
        if (std::all_of(e.Images.begin(), e.Images.end(), [](std::int32_t i) { return i == -1; }))
            e.Images.clear();
        return e;
    };

    // A low least garbage makes the store compact whenever the garbage outweighs the live
    // records, so that a few thousand entries see many compactions.
    TItemStore store(4096);
    // The model: the entries in a pool, their order as pool indexes, so that an erase moves
    // numbers instead of entries.
    std::vector<TEntry> pool;
    std::vector<std::size_t> order;
    const auto expectSame = [&] {
        std::vector<TEntry> model;
        model.reserve(order.size());
        for (std::size_t at : order)
            model.push_back(pool[at]);
        ExpectSame(store, model);
    };
    const auto appendNew = [&] {
        pool.push_back(entry());
        order.push_back(pool.size() - 1);
        Append(store, pool.back());
    };
    for (int i = 0; i < 2000; ++i)
        appendNew();
    for (int round = 0; round < 40000; ++round) {
        const int index = static_cast<int>(random() % order.size());
        TEntry& changed = pool[order[static_cast<std::size_t>(index)]];
        switch (random() % 8) {
        case 0:
            store.Erase(index);
            order.erase(order.begin() + index);
            break;
        case 1:
            appendNew();
            break;
        default: {
            // Rewritten from views of its own record, one text changed, as a rename does.
            const TItemView view = store.View(index);
            std::vector<std::string_view> texts;
            view.ForEachText([&](std::string_view t) { texts.push_back(t); });
            const std::string caption = text(300);
            texts[0] = caption;
            changed.Texts[0] = caption;
            store.Replace(index, {view.Numbers(), texts, changed.Images});
            break;
        }
        }
        if (round % 10000 == 0)
            expectSame();
    }
    expectSame();
    // The garbage outweighed the live records many times over, and each time went.
    EXPECT_GE(store.Compactions(), 10u);

    const TEntry first = pool[order.front()];
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    Append(store, first);
    ExpectSame(store, {first});
}

TEST(ItemStore, SortingKeepsEqualEntriesInTheirOrder) {
    TItemStore store;
    const std::vector<TEntry> entries = {
        {{}, {"b", "1"}, {}}, {{}, {"a", "2"}, {}}, {{}, {"b", "3"}, {}}, {{}, {"a", "4"}, {}}};
    for (const TEntry& e : entries)
        Append(store, e);
    store.StableSort(
        [](const TItemView& x, const TItemView& y) { return x.Caption() < y.Caption(); });
    ExpectSame(store, {entries[1], entries[3], entries[0], entries[2]});
}

} // namespace titem_store_test
