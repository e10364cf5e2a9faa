#include "core/GiftColumns.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "numtext/NumberText.h"

#include <array>

namespace {
struct TAlias {
    const char* Name;
    TGiftField Field;
};
// What spreadsheets written by people call the columns, English and German.
constexpr TAlias kAliases[] = {
    {"gift", TGiftField::Name},         {"item", TGiftField::Name},
    {"name", TGiftField::Name},         {"for", TGiftField::ForWhom},
    {"recipient", TGiftField::ForWhom}, {"person", TGiftField::ForWhom},
    {"bought", TGiftField::Bought},     {"purchased", TGiftField::Bought},
    {"gekauft", TGiftField::Bought},    {"besorgt", TGiftField::Bought},
    {"shop", TGiftField::Where},        {"store", TGiftField::Where},
    {"where", TGiftField::Where},       {"laden", TGiftField::Where},
    {"note", TGiftField::Info},         {"notes", TGiftField::Info},
    {"notiz", TGiftField::Info},        {"bemerkung", TGiftField::Info},
    {"price", TGiftField::Price},
};

const std::array<std::string, 6>& DesignedCaptions() {
    static const std::array<std::string, 6> captions = [] {
        TListView list;
        DesignListView1(list);
        std::array<std::string, 6> result;
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = list.Column(static_cast<int>(i)).Caption();
        return result;
    }();
    return captions;
}
} // namespace

const std::string& DesignedCaption(TGiftField field) {
    return DesignedCaptions()[static_cast<std::size_t>(field)];
}

std::optional<TGiftField> GiftFieldOfHeader(std::string_view header) {
    const std::string name = LowerWin1252(TrimBlanks(header));
    for (TGiftField field : kGiftFields)
        if (name == LowerWin1252(DesignedCaption(field)))
            return field;
    for (const TAlias& alias : kAliases)
        if (name == alias.Name)
            return alias.Field;
    return std::nullopt;
}

bool IsAmountHeader(std::string_view header) {
    return LowerWin1252(TrimBlanks(header)) == LowerWin1252(kAmountCaption);
}
