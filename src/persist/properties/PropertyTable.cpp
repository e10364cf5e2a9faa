/*
 * Reports whether the accessor that a property's Type calls for is present, and looks up entries
 * by name in table order.
 */
#include "persist/properties/PropertyTable.h"

#include "base/Win1252.h"

bool TPropertyInfo::HasGetter() const {
    switch (Type) {
    case TPropertyType::Integer:
    case TPropertyType::NamedInteger:
    case TPropertyType::Enumeration:
    case TPropertyType::Set:
        return static_cast<bool>(GetOrdinal);
    case TPropertyType::Text:
        return static_cast<bool>(GetText);
    case TPropertyType::Object:
    case TPropertyType::Collection:
    case TPropertyType::Component:
        return static_cast<bool>(GetObject);
    case TPropertyType::Event:
        return static_cast<bool>(GetEvent);
    }
    // This is reached only when Type holds a value outside the listed enumerators.
    return false;
}

bool TPropertyInfo::HasSetter() const {
    switch (Type) {
    case TPropertyType::Integer:
    case TPropertyType::NamedInteger:
    case TPropertyType::Enumeration:
    case TPropertyType::Set:
        return static_cast<bool>(SetOrdinal);
    case TPropertyType::Text:
        return static_cast<bool>(SetText);
    case TPropertyType::Object:
    case TPropertyType::Collection:
    case TPropertyType::Component:
        return static_cast<bool>(SetObject);
    // An event has no separate setter, so a getter that yields the slot also counts as its setter.
    case TPropertyType::Event:
        // The slot is set in place.
        return static_cast<bool>(GetEvent);
    }
    return false;
}

// This is a linear scan, so among names that differ only in ASCII case the earliest entry wins.
const TPropertyInfo* FindProperty(const TPropertyTable& table, std::string_view name) {
    for (const TPropertyInfo& info : table)
        if (SameTextAscii(info.Name, name))
            return &info;
    return nullptr;
}
