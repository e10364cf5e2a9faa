/*
 * Each builder returns a TEntry whose TPropertyInfo holds the name, the type and accessors that
 * wrap the class's getter and setter in lambdas, which cast the TPersistent argument to C with an
 * unchecked static_cast, so they must only be called with an object of class C. Ordinal builds the
 * accessors for Integer, Named, Enum and Set, and Boolean goes through Enum. The rvalue-qualified
 * modifiers chain on the temporary, and the conversion then moves the finished info into the
 * table.
 */
#pragma once
// Builders that keep the property tables declarative: one line per property, naming its
// getter and setter as member functions of the class that owns the table.
#include "persist/properties/PropertyTable.h"
#include "persist/properties/TComponent.h"
#include "persist/properties/TNotifyEvent.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Props {

// A table entry under construction; converts to the finished TPropertyInfo.
struct TEntry {
    TPropertyInfo Info;

    // Callable only on a temporary, as in Integer<C>(...).Default(0). It returns an rvalue
    // reference so that further modifiers and the final conversion keep moving the same entry.
    TEntry&& Default(std::int64_t value) && {
        Info.Default = value;
        return std::move(*this);
    }
    TEntry&& StoredWhen(std::function<bool(TPersistent&)> rule) && {
        Info.Stored = std::move(rule);
        return std::move(*this);
    }
    TEntry&& StoredNever() && {
        Info.StoredNever = true;
        return std::move(*this);
    }
    // Moves Info out and leaves the entry empty, so convert each entry only once.
    operator TPropertyInfo() && { return std::move(Info); }
};

// C is deduced from the setter. The getter's result is widened to int64, and each value read is
// cast back to the setter's decayed parameter type: a setter taking const T& receives a T.
template <class C, class Getter, class A>
TEntry Ordinal(std::string name, TPropertyType type, Getter get, void (C::*set)(A)) {
    TEntry entry;
    entry.Info.Name = std::move(name);
    entry.Info.Type = type;
    // The member pointers are captured by value, so the entry does not depend on the builder's
    // arguments.
    entry.Info.GetOrdinal = [get](TPersistent& object) {
        return static_cast<std::int64_t>((static_cast<C&>(object).*get)());
    };
    entry.Info.SetOrdinal = [set](TPersistent& object, std::int64_t value) {
        (static_cast<C&>(object).*set)(static_cast<std::decay_t<A>>(value));
    };
    return entry;
}

template <class C, class Getter, class A>
TEntry Integer(std::string name, Getter get, void (C::*set)(A)) {
    // C is given explicitly so that the getter and setter must both belong to the same class.
    return Ordinal<C>(std::move(name), TPropertyType::Integer, get, set);
}

template <class C, class Getter, class A>
TEntry Named(std::string name, TIdentTable names, Getter get, void (C::*set)(A)) {
    TEntry entry = Ordinal<C>(std::move(name), TPropertyType::NamedInteger, get, set);
    // The span only refers to the name table, so that table must outlive the property table.
    entry.Info.Names = names;
    return entry;
}

template <class C, class Getter, class A>
TEntry Enum(std::string name, std::span<const std::string_view> idents, Getter get,
            void (C::*set)(A)) {
    TEntry entry = Ordinal<C>(std::move(name), TPropertyType::Enumeration, get, set);
    entry.Info.Identifiers = idents;
    return entry;
}

template <class C, class Getter, class A>
TEntry Boolean(std::string name, Getter get, void (C::*set)(A)) {
    // A Boolean is an enumeration over False and True: the getter's bool is stored as 0 or 1, and
    // any nonzero value read becomes true.
    return Enum<C>(std::move(name), kBooleanIdents, get, set);
}

template <class C, class Getter, class A>
TEntry Set(std::string name, std::span<const std::string_view> idents, Getter get,
           void (C::*set)(A)) {
    TEntry entry = Ordinal<C>(std::move(name), TPropertyType::Set, get, set);
    entry.Info.Identifiers = idents;
    return entry;
}

template <class C, class Getter, class A>
TEntry Text(std::string name, Getter get, void (C::*set)(A)) {
    TEntry entry;
    entry.Info.Name = std::move(name);
    entry.Info.Type = TPropertyType::Text;
    entry.Info.GetText = [get](TPersistent& object) {
        // The getter's result, whatever string-like type it is, is copied into a std::string.
        return std::string((static_cast<C&>(object).*get)());
    };
    entry.Info.SetText = [set](TPersistent& object, std::string value) {
        (static_cast<C&>(object).*set)(std::move(value));
    };
    return entry;
}

// Nested objects, collections and component references: getter and setter as functions
// of the owning object, since each of them has its own way of being replaced.
template <class C>
TEntry Object(std::string name, TPropertyType type, TPersistent* (*get)(C&),
              void (*set)(C&, TPersistent*)) {
    // These take plain functions of C& instead of member pointers, so each class can choose how a
    // replacement is made.
    TEntry entry;
    entry.Info.Name = std::move(name);
    entry.Info.Type = type;
    entry.Info.GetObject = [get](TPersistent& object) { return get(static_cast<C&>(object)); };
    entry.Info.SetObject = [set](TPersistent& object, TPersistent* value) {
        set(static_cast<C&>(object), value);
    };
    return entry;
}

// Only the getter is filled in. HasSetter counts that getter as the setter, since the slot is
// changed in place.
template <class C> TEntry Event(std::string name, TNotifyEvent* (*slot)(C&)) {
    TEntry entry;
    entry.Info.Name = std::move(name);
    entry.Info.Type = TPropertyType::Event;
    entry.Info.GetEvent = [slot](TPersistent& object) { return slot(static_cast<C&>(object)); };
    return entry;
}

} // namespace Props
