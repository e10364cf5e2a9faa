#pragma once
// The property level of writing a record: which properties of a component, and of the
// objects and collections it holds, are written and how, through a TWriter's primitives.
// Every record is the component's full state against the properties' own defaults.
#include "persist/properties/TPropertyFiler.h"

#include <string>

class TCollection;
class TComponent;
class TPersistent;
struct TPropertyInfo;

class TPropertyWriter final : public TPropertyFiler {
public:
    // Writes with writer; root is the record's root and lookup root.
    TPropertyWriter(TWriter& writer, TComponent& root);

    // One component record: header, properties, the records of the child controls that
    // the root owns.
    void PutComponent(TComponent& component);
    // The object's table properties in table order, then its extra properties.
    void PutProperties(TPersistent& object);
    // One property record, or nothing when the value is the default (or there is none).
    void PutProperty(TPersistent& object, const TPropertyInfo& property);
    // One collection value; its items are written with an empty property path.
    void PutCollection(TCollection& collection);

    void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                              const TValueWriter& writer, bool hasData) override;
    void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                               const TBinaryWriter& writer, bool hasData) override;

    // What precedes the names of the records being written: empty for a component's own
    // properties, "Items." for those of its nested object Items.
    const std::string& PropertyPath() const { return m_propertyPath; }

private:
    TWriter& m_writer;
    TComponent& m_root;       // whose owned child controls get records of their own
    TComponent& m_lookupRoot; // whose components and handlers a record may name
    std::string m_propertyPath;
};
