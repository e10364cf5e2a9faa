#include "components/TGift.h"

#include "components/TListView.h"

#include <algorithm>
#include <array>
#include <span>

namespace {
constexpr const char* kBoughtText = "Ja";
constexpr const char* kNotBoughtText = "Nein";

// The member of each field, in the order of TGiftField.
constexpr std::string TGift::*kMembers[] = {&TGift::Name,  &TGift::ForWhom, &TGift::Bought,
                                            &TGift::Where, &TGift::Info,    &TGift::Price};

// The sub-items in their order in the entry.
constexpr TGiftField kSubItemFields[] = {TGiftField::ForWhom, TGiftField::Bought, TGiftField::Where,
                                         TGiftField::Info, TGiftField::Price};

// The order in which the gift dialog fills its edits and then its check box; with sub-items
// missing, it decides which index the failure names.
constexpr TGiftField kDialogReadOrder[] = {TGiftField::ForWhom, TGiftField::Where, TGiftField::Info,
                                           TGiftField::Price, TGiftField::Bought};
} // namespace

bool TGift::IsBought() const {
    return Bought == kBoughtText;
}

void TGift::SetBought(bool bought) {
    Bought = bought ? kBoughtText : kNotBoughtText;
}

std::string& TGift::Field(TGiftField field) {
    return this->*kMembers[static_cast<std::size_t>(field)];
}

const std::string& TGift::Field(TGiftField field) const {
    return this->*kMembers[static_cast<std::size_t>(field)];
}

std::string_view GiftField(const TListView& list, int index, TGiftField field) {
    if (field == TGiftField::Name)
        return list.ItemCaption(index);
    return list.SubItem(index, SubItemIndex(field));
}

TGift ReadGift(const TListView& list, int index) {
    TGift gift;
    gift.Name = list.ItemCaption(index);
    for (TGiftField field : kDialogReadOrder)
        gift.Field(field) = GiftField(list, index, field);
    return gift;
}

TGift ReadGiftLenient(const TListView& list, int index) {
    const TItemView item = list.ItemView(index);
    TGift gift;
    gift.Name = item.Caption();
    for (TGiftField field : kSubItemFields) {
        const int k = SubItemIndex(field);
        if (k < item.SubItemCount())
            gift.Field(field) = item.Text(k + 1);
    }
    return gift;
}

namespace {
// The list's changes of one gift command, as one command for the list's change log, also
// when a step fails half-way.
class TGiftCommand {
public:
    explicit TGiftCommand(TListView& list) : m_list(list) { m_list.BeginCommand(); }
    ~TGiftCommand() { m_list.EndCommand(); }
    TGiftCommand(const TGiftCommand&) = delete;
    TGiftCommand& operator=(const TGiftCommand&) = delete;

private:
    TListView& m_list;
};


// The caption and the sub-items in entry order.
std::array<std::string_view, 6> EntryTexts(const TGift& gift) {
    std::array<std::string_view, 6> texts;
    for (TGiftField field : kGiftFields)
        texts[static_cast<std::size_t>(field)] = gift.Field(field);
    return texts;
}
} // namespace

int AppendGift(TListView& list, const TGift& gift) {
    TGiftCommand command(list);
    // One record, written whole, with the numbers and sub-item image indexes of a new entry.
    const std::array<std::string_view, 6> texts = EntryTexts(gift);
    return list.AppendItem(TItemParts{{}, texts, {}});
}

void ChangeGift(TListView& list, int index, const TGift& gift) {
    TGiftCommand command(list);
    const std::array<std::string_view, 6> texts = EntryTexts(gift);
    // The entry written once. One with fewer than five sub-items (only a file brings one)
    // gets the parts it has, then the failure of the first sub-item it lacks.
    const std::size_t present =
        std::min(texts.size(), static_cast<std::size_t>(list.SubItemCount(index)) + 1);
    list.SetTexts(index, std::span(texts).first(present));
    if (present < texts.size())
        list.SetSubItem(index, static_cast<int>(present) - 1, texts[present]);
}
