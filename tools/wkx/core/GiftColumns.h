#pragma once
// The six texts of a gift as columns of a table: the designed list's captions, and the
// header names under which a spreadsheet's column is taken for each of them.
#include "components/TGift.h"

#include <optional>
#include <string>
#include <string_view>

// The caption of the field's column in the designed list ("Geschenk", "Für wen", ...).
const std::string& DesignedCaption(TGiftField field);

// The field a column header names: the designed caption, or Name and Gift for the gift,
// Person for whom, Gekauft for bought, Laden for where, Notiz for the info; compared
// without outer blanks and ignoring letter case. None for any other header.
std::optional<TGiftField> GiftFieldOfHeader(std::string_view header);
