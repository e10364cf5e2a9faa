#pragma once
// The description of a class's persisted properties: an ordered table of entries, each
// with a name, a type, a default, a stored rule and a way to get and set the value.
// A class's table begins with its base class's entries, in the base's order; the
// position in the table is the writing order.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TPersistent;
class TComponent;
struct TNotifyEvent;

enum class TPropertyType {
    Integer,      // 32-bit signed (narrower ranges are the setter's business)
    NamedInteger, // colour, cursor or character set: an integer whose values may have names
    Enumeration,  // an ordinal of Identifiers; Boolean is the enumeration False, True
    Set,          // a bit mask over Identifiers (bit i = Identifiers[i])
    Text,         // a byte string
    Object,       // a nested object persisted through its own properties (Font, Items, ...)
    Collection,   // a collection of items of one class (Columns)
    Component,    // a reference to another component (PopupMenu, SmallImages, ...)
    Event,        // an event slot (OnDblClick, ...)
};

// A name of an integer value in the platform's colour, cursor or character set table.
struct TIdentEntry {
    std::int32_t Value;
    std::string_view Name;
};
using TIdentTable = std::span<const TIdentEntry>;

struct TPropertyInfo {
    std::string Name;
    TPropertyType Type = TPropertyType::Integer;
    // Enumeration and set: the identifiers in order (Boolean: "False", "True").
    std::span<const std::string_view> Identifiers;
    // NamedInteger: the name table.
    TIdentTable Names;
    // Integer, NamedInteger, Enumeration (ordinal), Set (mask); none for "no default".
    std::optional<std::int64_t> Default;
    // The stored rule: empty means "always"; StoredNever marks "never".
    std::function<bool(TPersistent&)> Stored;
    bool StoredNever = false;

    // Accessors; which ones are set depends on Type. A property that lacks its getter is
    // never written; one that lacks its setter cannot be read ("Eigenschaft kann nur
    // gelesen werden").
    std::function<std::int64_t(TPersistent&)> GetOrdinal; // Integer .. Set
    std::function<void(TPersistent&, std::int64_t)> SetOrdinal;
    std::function<std::string(TPersistent&)> GetText; // Text
    std::function<void(TPersistent&, std::string)> SetText;
    // Object, Collection, Component: the current object (nullptr for none). For Component
    // the result is a TComponent.
    std::function<TPersistent*(TPersistent&)> GetObject;
    // Object and Collection: replace the whole object by none (nullptr) or a component,
    // which the class may refuse by raising. Component: set the reference.
    std::function<void(TPersistent&, TPersistent*)> SetObject;
    std::function<TNotifyEvent*(TPersistent&)> GetEvent; // Event: the slot itself

    bool HasGetter() const;
    bool HasSetter() const;
};

using TPropertyTable = std::vector<TPropertyInfo>;

// Looks a name up ignoring ASCII letter case; nullptr when the table lacks it.
const TPropertyInfo* FindProperty(const TPropertyTable& table, std::string_view name);

// Boolean's identifiers, shared by every Boolean property.
inline constexpr std::string_view kBooleanIdents[] = {"False", "True"};
