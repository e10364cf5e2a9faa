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
constexpr TAlias kAliases[] = {{"name", TGiftField::Name},      {"gift", TGiftField::Name},
                               {"person", TGiftField::ForWhom}, {"gekauft", TGiftField::Bought},
                               {"laden", TGiftField::Where},    {"notiz", TGiftField::Info}};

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
