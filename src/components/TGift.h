#pragma once
// One gift as an entry of the gift list holds it: the caption and the five sub-items, all
// texts exactly as the list keeps them. The list stays the only store of gifts; a TGift is
// a copy read from an entry or about to be written into one.
#include <array>
#include <string>
#include <string_view>

class TListView;

// The parts of a gift entry, in column order: the caption, then sub-items 0 to 4.
enum class TGiftField { Name, ForWhom, Bought, Where, Info, Price };

inline constexpr std::array<TGiftField, 6> kGiftFields = {TGiftField::Name,   TGiftField::ForWhom,
                                                          TGiftField::Bought, TGiftField::Where,
                                                          TGiftField::Info,   TGiftField::Price};

// The sub-item that holds a field: its column less one. The name is the caption, which is
// no sub-item: -1.
constexpr int SubItemIndex(TGiftField field) {
    return static_cast<int>(field) - 1;
}

// Every field starts empty, so a gift can be written naming only some of them
// (TGift{.Name = "Buch", .Price = "12,50"}).
struct TGift {
    std::string Name{};    // the caption: the gift's name
    std::string ForWhom{}; // for whom
    std::string Bought{};  // "Ja" or "Nein" as the dialog writes it; a file may hold any text
    std::string Where{};   // where to get it
    std::string Info{};    // a free note
    std::string Price{};   // decimal number text, checked only when the total is computed

    // Bought exactly when the text is "Ja": case and every further character count.
    bool IsBought() const;
    // "Ja" when bought, else "Nein".
    void SetBought(bool bought);

    std::string& Field(TGiftField field);
    const std::string& Field(TGiftField field) const;

    bool operator==(const TGift&) const = default;
};

// A field of entry `index`, valid until the list changes. EStringListError "Der Index der
// Liste überschreitet das Maximum (%d)" with the sub-item's index when the entry has no
// such sub-item.
std::string_view GiftField(const TListView& list, int index, TGiftField field);

// Entry `index` as the gift dialog reads it: the caption, then sub-items 0, 2, 3, 4 and 1.
// A missing sub-item fails in that order, with the list-index failure of the first one read.
TGift ReadGift(const TListView& list, int index);
// Entry `index` with every missing sub-item read as an empty text.
TGift ReadGiftLenient(const TListView& list, int index);

// Appends an entry whole: its caption and sub-items 0 to 4, with the numbers and sub-item
// image indexes of a new entry. Returns its index.
int AppendGift(TListView& list, const TGift& gift);
// Rewrites entry `index` in place: its caption, then sub-items 0 to 4 in order; sub-items
// beyond the fifth stay. EStringListError, after the parts written so far, when the entry
// has fewer than five sub-items.
void ChangeGift(TListView& list, int index, const TGift& gift);
