#pragma once
// The six texts of a gift as columns of a table: the designed list's captions, and the
// header names under which a spreadsheet's column is taken for each of them.
#include "components/TGift.h"

#include <optional>
#include <string>
#include <string_view>

// The caption of the field's column in the designed list ("Geschenk", "Für wen", ...).
const std::string& DesignedCaption(TGiftField field);

// The field a column header names: the designed caption, or for the gift Gift, Item or
// Name; for whom For, Recipient or Person; for bought Bought, Purchased, Gekauft or
// Besorgt; for where Shop, Store, Where or Laden; for the info Note, Notes, Notiz or
// Bemerkung; for the price Price. Compared without outer blanks and ignoring letter case.
// None for any other header.
std::optional<TGiftField> GiftFieldOfHeader(std::string_view header);

// The column of the price as a number that spreadsheet exports carry beside the price's
// text. The import reads it as the price when no column holds the price's text, and else
// compares it with the price.
inline constexpr std::string_view kAmountCaption = "Betrag";
// The header names that column (compared as GiftFieldOfHeader compares).
bool IsAmountHeader(std::string_view header);
