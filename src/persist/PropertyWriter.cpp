// The property level of TWriter: which properties of an object are written, and how.
#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/PropertyStreaming.h"
#include "persist/TComponent.h"
#include "persist/TFiler.h"
#include "persist/TNotifyEvent.h"

#include <utility>

namespace {

// Puts the writer's property path back when a nested object or a collection is done,
// also when writing it failed.
class TPathRestorer {
public:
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

void StoreComponent(TStream& stream, TComponent& root) {
    TWriter writer(stream, kFilerBufferSize);
    writer.Root = &root;
    writer.LookupRoot = &root;
    writer.PutSignature();
    writer.PutComponent(root);
    // On success a failing final write must reach the caller; on failure the destructor
    // writes what it can.
    writer.FlushBuffer();
}

void TWriter::PutComponent(TComponent& component) {
    PutPrefix(0, 0);
    PutName(component.ClassName());
    PutName(component.Name());
    PutProperties(component);
    PutListEnd();
    for (TComponent* child : component.ChildControls())
        if (child && child->Owner() == Root)
            PutComponent(*child);
    PutListEnd();
}

void TWriter::PutProperties(TPersistent& object) {
    for (const TPropertyInfo& property : object.PropertyTable())
        if (property.HasGetter() && property.HasSetter() && StoredRuleHolds(property, object))
            PutProperty(object, property);
    object.DeclareExtraProperties(*this);
}

void TWriter::PutProperty(TPersistent& object, const TPropertyInfo& property) {
    const auto putRecordName = [&] { PutName(PropertyPath + property.Name); };
    switch (property.Type) {
    case TPropertyType::Integer:
    case TPropertyType::NamedInteger: {
        const std::int64_t value = property.GetOrdinal(object);
        if (property.Default && value == *property.Default)
            return;
        putRecordName();
        if (property.Type == TPropertyType::NamedInteger)
            for (const TIdentEntry& entry : property.Names)
                if (entry.Value == value) {
                    PutIdentifier(entry.Name);
                    return;
                }
        PutInteger(static_cast<std::int32_t>(value));
        return;
    }
    case TPropertyType::Enumeration: {
        const std::int64_t value = property.GetOrdinal(object);
        if (property.Default && value == *property.Default)
            return;
        const std::string_view identifier = IdentifierOf(property, value);
        putRecordName();
        PutIdentifier(identifier);
        return;
    }
    case TPropertyType::Set: {
        const std::int64_t mask = property.GetOrdinal(object);
        if (property.Default && mask == *property.Default)
            return;
        putRecordName();
        PutTag(TValueType::Set);
        for (std::size_t i = 0; i < property.Identifiers.size() && i < 64; ++i)
            if (mask & (std::int64_t{1} << i))
                PutName(property.Identifiers[i]);
        PutName("");
        return;
    }
    case TPropertyType::Text: {
        const std::string text = property.GetText(object);
        if (text.empty())
            return;
        putRecordName();
        PutString(text);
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
        TPathRestorer restorer(PropertyPath, PropertyPath + property.Name + ".");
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
        if (component == LookupRoot)
            name = "Owner";
        else if (component->Name().empty())
            return;
        else if (component->Owner() == LookupRoot)
            name = component->Name();
        else if (component->Owner() && !component->Owner()->Name().empty())
            name = component->Owner()->Name() + "." + component->Name();
        else
            return;
        putRecordName();
        PutIdentifier(name);
        return;
    }
    case TPropertyType::Event: {
        const TNotifyEvent* slot = property.GetEvent(object);
        if (!slot || !*slot || !LookupRoot || slot->HandlerOwner != LookupRoot)
            return;
        if (!LookupRoot->FindHandler(slot->HandlerName))
            return;
        putRecordName();
        PutIdentifier(slot->HandlerName);
        return;
    }
    }
}

void TWriter::PutCollection(TCollection& collection) {
    // Items are written with an empty path, whatever the path was.
    TPathRestorer restorer(PropertyPath, std::string());
    PutTag(TValueType::Collection);
    const int count = collection.Count();
    for (int i = 0; i < count; ++i) {
        PutListBegin();
        PutProperties(collection.Item(i));
        PutListEnd();
    }
    PutListEnd();
}

void TWriter::DeclareValueProperty(std::string_view name, const TValueReader&,
                                   const TValueWriter& writer, bool hasData) {
    if (!hasData || !writer)
        return;
    PutName(PropertyPath + std::string(name));
    writer(*this);
}

void TWriter::DeclareBinaryProperty(std::string_view name, const TBinaryReader&,
                                    const TBinaryWriter& writer, bool hasData) {
    if (!hasData || !writer)
        return;
    PutName(PropertyPath + std::string(name));
    PutBinary(writer);
}
