#include "components/TSizeConstraints.h"

#include "persist/properties/PropertyBuilders.h"

const TPropertyTable& TSizeConstraints::PropertyTable() const {
    using namespace Props;
    using C = TSizeConstraints;
    static const TPropertyTable table = {
        Integer("MaxHeight", &C::MaxHeight, &C::SetMaxHeight).Default(0),
        Integer("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(0),
        Integer("MinHeight", &C::MinHeight, &C::SetMinHeight).Default(0),
        Integer("MinWidth", &C::MinWidth, &C::SetMinWidth).Default(0),
    };
    return table;
}
