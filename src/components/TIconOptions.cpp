#include "components/TIconOptions.h"

#include "persist/properties/PropertyBuilders.h"

namespace {
constexpr std::string_view kArrangementIdents[] = {"iaTop", "iaLeft"};
}

const TPropertyTable& TIconOptions::PropertyTable() const {
    using namespace Props;
    using C = TIconOptions;
    static const TPropertyTable table = {
        Enum("Arrangement", kArrangementIdents, &C::Arrangement, &C::SetArrangement).Default(0),
        Boolean("AutoArrange", &C::AutoArrange, &C::SetAutoArrange).Default(0),
        Boolean("WrapText", &C::WrapText, &C::SetWrapText).Default(1),
    };
    return table;
}
