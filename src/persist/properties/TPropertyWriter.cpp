/*
 * Writes a component, and the objects and collections it holds, as records through a TWriter in
 * the layout TPropertyReader reads back. PutComponent writes the header and then the records of
 * child controls. PutProperties walks the property table and then the object's extra properties,
 * and PutProperty decides per type whether a value is written and how. Nested objects get no
 * record of their own: their properties are written with a dotted name prefix kept in
 * m_propertyPath, which TPathRestorer sets and puts back. Component and event values are written
 * as names resolved against m_lookupRoot.
 */
#include "persist/properties/TPropertyWriter.h"

#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/properties/TComponent.h"
#include "persist/properties/TNotifyEvent.h"

#include <utility>

namespace {

// Puts the writer's property path back when a nested object or a collection is done,
// also when writing it failed.
class TPathRestorer {
public:
    // Members initialize in declaration order, so m_path is bound before m_saved moves the old
    // path out of it; the new path is then put in.
    TPathRestorer(std::string& path, std::string newPath) : m_path(path), m_saved(std::move(path)) {
        m_path = std::move(newPath);
    }
    ~TPathRestorer() { m_path = std::move(m_saved); }
    TPathRestorer(const TPathRestorer&) = delete;
    TPathRestorer& operator=(const TPathRestorer&) = delete;

private:
    std::string& m_path;
    std::string m_saved;
};

// StoredNever wins over any Stored callback; with no callback the property is stored.
bool StoredRuleHolds(const TPropertyInfo& property, TPersistent& object) {
    if (property.StoredNever)
        return false;
    return !property.Stored || property.Stored(object);
}

// An ordinal outside the identifiers cannot be written as any identifier.
std::string_view IdentifierOf(const TPropertyInfo& property, std::int64_t ordinal) {
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(property.Identifiers.size()))
        throw EWriteError(std::string(Msg::InvalidPropertyValue));
    return property.Identifiers[static_cast<std::size_t>(ordinal)];
}

} // namespace

TPropertyWriter::TPropertyWriter(TWriter& writer, TComponent& root)
    : m_writer(writer), m_root(root), m_lookupRoot(root) {}

void TPropertyWriter::PutComponent(TComponent& component) {
    // Flags 0 make PutPrefix write nothing. The two end markers close the property list and the
    // child list, which ReadComponentState reads in that order.
    m_writer.PutPrefix(0, 0);
    m_writer.PutName(component.ClassName());
    m_writer.PutName(component.Name());
    PutProperties(component);
    m_writer.PutListEnd();
    // Only children owned by the root get records, since ReadChildComponent finds them by name
    // among the root's components.
    for (TComponent* child : component.ChildControls())
        if (child && child->Owner() == &m_root)
            PutComponent(*child);
    m_writer.PutListEnd();
}

void TPropertyWriter::PutProperties(TPersistent& object) {
    // A property lacking a getter or a setter is skipped, so nothing is written that the reader
    // would refuse as read-only.
    for (const TPropertyInfo& property : object.PropertyTable())
        if (property.HasGetter() && property.HasSetter() && StoredRuleHolds(property, object))
            PutProperty(object, property);
    object.DeclareExtraProperties(*this);
}

void TPropertyWriter::PutProperty(TPersistent& object, const TPropertyInfo& property) {
    const auto putRecordName = [&] { m_writer.PutName(m_propertyPath + property.Name); };
    switch (property.Type) {
    case TPropertyType::Integer:
    case TPropertyType::NamedInteger: {
        const std::int64_t value = property.GetOrdinal(object);
        // A value equal to the default writes nothing, and the reader then leaves the property as
        // it is. A named integer whose value has a name is written as that name, otherwise as an
        // integer.
        if (property.Default && value == *property.Default)
            return;
        putRecordName();
        if (property.Type == TPropertyType::NamedInteger)
            for (const TIdentEntry& entry : property.Names)
                if (entry.Value == value) {
                    m_writer.PutIdentifier(entry.Name);
                    return;
                }
        m_writer.PutInteger(static_cast<std::int32_t>(value));
        return;
    }
    case TPropertyType::Enumeration: {
        const std::int64_t value = property.GetOrdinal(object);
        if (property.Default && value == *property.Default)
            return;
        // The identifier is looked up before the name is written, so an ordinal outside the list
        // fails without leaving a half-written record.
        const std::string_view identifier = IdentifierOf(property, value);
        putRecordName();
        m_writer.PutIdentifier(identifier);
        return;
    }
    case TPropertyType::Set: {
        const std::int64_t mask = property.GetOrdinal(object);
        if (property.Default && mask == *property.Default)
            return;
        putRecordName();
        m_writer.PutTag(TValueType::Set);
        // A mask of 5 with identifiers A, B and C writes the names A and C, then the empty name
        // that ends the set.
        for (std::size_t i = 0; i < property.Identifiers.size() && i < 64; ++i)
            if (mask & (std::int64_t{1} << i))
                m_writer.PutName(property.Identifiers[i]);
        m_writer.PutName("");
        return;
    }
    case TPropertyType::Text: {
        const std::string text = property.GetText(object);
        // Empty text writes no record.
        if (text.empty())
            return;
        putRecordName();
        m_writer.PutString(text);
        return;
    }
    case TPropertyType::Collection: {
        auto* collection = dynamic_cast<TCollection*>(property.GetObject(object));
        if (!collection)
            return;
        putRecordName();
        PutCollection(*collection);
        return;
    }
    case TPropertyType::Object: {
        TPersistent* nested = property.GetObject(object);
        if (!nested)
            return;
        // For an object property Font holding Size, the record is named "Font.Size" when the path
        // was empty. The old path returns when the restorer leaves scope, also on failure.
        TPathRestorer restorer(m_propertyPath, m_propertyPath + property.Name + ".");
        PutProperties(*nested);
        return;
    }
    case TPropertyType::Component: {
        auto* component = dynamic_cast<TComponent*>(property.GetObject(object));
        if (!component)
            return;
        // A component without a name, or one that no owner's name leads to, could not be
        // found again when reading: nothing is written for it.
        std::string name;
        // The lookup root is written as "Owner" and a component it owns as its own name. One owned
        // by another named owner is written as the owner's name, a dot and its name, which the
        // reader looks up among open windows when it is not under the root.
        if (component == &m_lookupRoot)
            name = "Owner";
        else if (component->Name().empty())
            return;
        else if (component->Owner() == &m_lookupRoot)
            name = component->Name();
        else if (component->Owner() && !component->Owner()->Name().empty())
            name = component->Owner()->Name() + "." + component->Name();
        else
            return;
        putRecordName();
        m_writer.PutIdentifier(name);
        return;
    }
    case TPropertyType::Event: {
        const TNotifyEvent* slot = property.GetEvent(object);
        // A handler is written only when the lookup root owns it and can still find it by its
        // name, which is how the reader resolves it.
        if (!slot || !*slot || slot->HandlerOwner != &m_lookupRoot)
            return;
        if (!m_lookupRoot.FindHandler(slot->HandlerName))
            return;
        putRecordName();
        m_writer.PutIdentifier(slot->HandlerName);
        return;
    }
    }
}

void TPropertyWriter::PutCollection(TCollection& collection) {
    // Items are written with an empty path, whatever the path was.
    TPathRestorer restorer(m_propertyPath, std::string());
    m_writer.PutTag(TValueType::Collection);
    const int count = collection.Count();
    for (int i = 0; i < count; ++i) {
        m_writer.PutListBegin();
        PutProperties(collection.Item(i));
        m_writer.PutListEnd();
    }
    m_writer.PutListEnd();
}

void TPropertyWriter::DeclareValueProperty(std::string_view name, const TValueReader&,
                                           const TValueWriter& writer, bool hasData) {
    // An extra property is written only when it reports data and has a writer; its name carries
    // the current path like a table property.
    if (!hasData || !writer)
        return;
    m_writer.PutName(m_propertyPath + std::string(name));
    writer(m_writer);
}

void TPropertyWriter::DeclareBinaryProperty(std::string_view name, const TBinaryReader&,
                                            const TBinaryWriter& writer, bool hasData) {
    if (!hasData || !writer)
        return;
    m_writer.PutName(m_propertyPath + std::string(name));
    m_writer.PutBinary(writer);
}
