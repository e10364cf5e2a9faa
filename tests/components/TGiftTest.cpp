/*
 * Tests how gifts map onto list entries: "bought" is read from one exact text, the fields become
 * the caption and five sub-items in order, and appending, changing and reading entries report to
 * an observer or fail on entries with too few sub-items. A recording observer logs each
 * notification and, when it has the list, what the entry held at that moment. This shows that an
 * entry was already complete when the view heard of it. Failures are matched against the
 * list-index message built for the first sub-item that is missing.
 */
#include "components/TGift.h"
#include "ListFixtures.h"
#include "base/Failures.h"
#include "components/TListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tgift_test {

namespace {

// The six fields in column order: name as caption, then for whom, bought, where, info and price,
// so the price "12,50" lands in sub-item 4.
const TGift kBuch{"Buch", "Anna", "Ja", "Buchladen", "Notiz", "12,50"};

// Records what the list tells its view.
class TRecordingObserver : public TListViewObserver {
public:
    std::vector<std::string> Calls;
    void ItemAboutToInsert(int index) override { Calls.push_back("about to insert " + N(index)); }
    // Reading the list inside the callback shows what the entry held at notification time:
    // ItemInserted adds the caption and sub-item count, ItemChanged adds the caption and sub-item
    // 4 (the price).
    const TListView* List = nullptr; // when set, an insertion or change tells what the entry holds
    void ItemInserted(int index) override {
        Calls.push_back("inserted " + N(index));
        if (List)
            Calls.back() +=
                " " + std::string(List->ItemCaption(index)) + " " + N(List->SubItemCount(index));
    }
    void ItemChanged(int index) override {
        Calls.push_back("changed " + N(index));
        if (List)
            Calls.back() += " " + std::string(List->ItemCaption(index)) + " " +
                            std::string(List->SubItem(index, 4));
    }

private:
    static std::string N(int index) { return std::to_string(index); }
};

// The literal is split after "\xFC" because a following "b" would otherwise be read as another hex
// digit of the same escape.
std::string ListIndexMessage(int index) {
    return "Der Index der Liste \xFC"
           "berschreitet das Maximum (" +
           std::to_string(index) + ")";
}

} // namespace

// The comparison is exact and case- and whitespace-sensitive: "ja", "JA", padded text and the
// empty string all read as not bought.
TEST(TGift, OnlyTheExactTextJaIsBought) {
    const struct {
        const char* text;
        bool bought;
    } cases[] = {{"Ja", true},   {"ja", false},   {"JA", false}, {"Ja ", false},
                 {" Ja", false}, {"Nein", false}, {"", false}};
    for (const auto& c : cases) {
        TGift gift;
        gift.Bought = c.text;
        EXPECT_EQ(gift.IsBought(), c.bought) << '"' << c.text << '"';
    }
    TGift gift;
    gift.SetBought(true);
    EXPECT_EQ(gift.Bought, "Ja");
    gift.SetBought(false);
    EXPECT_EQ(gift.Bought, "Nein");
}

TEST(TGift, FieldsAreTheColumnsInOrder) {
    TListView list;
    AppendGift(list, kBuch);
    EXPECT_EQ(list.Item(0).Caption, "Buch");
    EXPECT_EQ(list.Item(0).SubItems,
              (std::vector<std::string>{"Anna", "Ja", "Buchladen", "Notiz", "12,50"}));
    const std::string byField[] = {"Buch", "Anna", "Ja", "Buchladen", "Notiz", "12,50"};
    // Walks every field in kGiftFields; byField must hold one value per field, in the same order.
    for (std::size_t i = 0; i < kGiftFields.size(); ++i) {
        EXPECT_EQ(kBuch.Field(kGiftFields[i]), byField[i]);
        EXPECT_EQ(GiftField(list, 0, kGiftFields[i]), byField[i]);
    }
}

TEST(TGift, AppendAndChangeTellTheViewAsTheDialogDoes) {
    TListView list;
    // Added before the observer is attached, so this entry at index 0 leaves no record.
    AddGift(list, "Alt", {"Bob", "Nein", "", "", "1"});
    TRecordingObserver observer;
    list.SetObserver(&observer);
    // The entry is written whole, in one step: the view hears of it once, complete.
    observer.List = &list;
    EXPECT_EQ(AppendGift(list, kBuch), 1);
    EXPECT_EQ(observer.Calls, (std::vector<std::string>{"about to insert 1", "inserted 1 Buch 5"}));
    // A new entry gets one -1 image per sub-item and default numbers.
    EXPECT_EQ(list.Item(1).SubItemImages, std::vector<std::int32_t>(5, -1));
    EXPECT_EQ(list.ItemView(1).Numbers(), TItemNumbers{});
    observer.List = nullptr;

    observer.Calls.clear();
    // Index 2 with seven sub-items and a lowercase "ja"; the second clear drops the calls this add
    // made.
    AddGift(list, "Kreisel", {"Cora", "ja", "a", "b", "3", "sechs", "sieben"});
    observer.Calls.clear();
    TGift changed = kBuch;
    changed.Name = "Heft";
    changed.SetBought(false);
    // Changed whole, in one step too: the view hears of it once, with the price already there.
    observer.List = &list;
    // Only the caption and the first five sub-items are rewritten, in a single change
    // notification.
    ChangeGift(list, 2, changed);
    observer.List = nullptr;
    EXPECT_EQ(observer.Calls, std::vector<std::string>{"changed 2 Heft 12,50"});
    EXPECT_EQ(list.Item(2).Caption, "Heft");
    // Sub-items beyond the fifth stay.
    EXPECT_EQ(list.Item(2).SubItems, (std::vector<std::string>{"Anna", "Nein", "Buchladen", "Notiz",
                                                               "12,50", "sechs", "sieben"}));
    // Entry 0 is untouched by the append and the change and reads back field by field.
    EXPECT_EQ(ReadGift(list, 0), (TGift{"Alt", "Bob", "Nein", "", "", "1"}));
    list.SetObserver(nullptr);
}

TEST(TGift, ChangingAnEntryWithoutFiveSubItemsFailsAtTheFirstMissingOne) {
    TListView list;
    AddGift(list, "Alt", {"Bob", "Nein"});
    try {
        ChangeGift(list, 0, kBuch);
        ADD_FAILURE() << "no failure";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), ListIndexMessage(2));
    }
    // Writes made before the failure stay: the caption and both existing sub-items already hold
    // kBuch's values.
    EXPECT_EQ(list.Item(0).Caption, "Buch");
    EXPECT_EQ(list.Item(0).SubItems, (std::vector<std::string>{"Anna", "Ja"}));
}

// The strict reading fails where the dialog's fill order (0, 2, 3, 4, then 1) meets the
// first missing sub-item; the lenient one reads what is there and leaves the rest empty.
TEST(TGift, ReadingAnEntryWithMissingSubItems) {
    const std::vector<std::string> all{"Anna", "Ja", "Buchladen", "Notiz", "12,50", "sechs"};
    const struct {
        std::size_t subItems;
        int failingIndex; // -1: the strict reading succeeds
        TGift lenient;
    } cases[] = {
        {0, 0, {"Buch", "", "", "", "", ""}},
        {1, 2, {"Buch", "Anna", "", "", "", ""}},
        {2, 2, {"Buch", "Anna", "Ja", "", "", ""}},
        {3, 3, {"Buch", "Anna", "Ja", "Buchladen", "", ""}},
        {4, 4, {"Buch", "Anna", "Ja", "Buchladen", "Notiz", ""}},
        {5, -1, kBuch},
        {6, -1, kBuch}, // sub-items beyond the fifth are no part of the gift
    };
    for (const auto& c : cases) {
        TListView list;
        // Builds the entry from the first subItems texts of all, from none up to six.
        AddGift(list, "Buch", {all.begin(), all.begin() + static_cast<long>(c.subItems)});
        EXPECT_EQ(ReadGiftLenient(list, 0), c.lenient) << c.subItems << " sub-items";
        if (c.failingIndex < 0) {
            EXPECT_EQ(ReadGift(list, 0), kBuch);
            continue;
        }
        try {
            ReadGift(list, 0);
            ADD_FAILURE() << c.subItems << " sub-items: no failure";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), ListIndexMessage(c.failingIndex)) << c.subItems;
        }
    }
}

} // namespace tgift_test
