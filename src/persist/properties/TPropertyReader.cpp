/*
 * Applies a component record read through a TReader to an existing root component and to child
 * components the root already holds; nothing is created. ReadRootComponent reads the header and
 * hands over to ReadComponentState, which sets the loading marks, applies property records through
 * ApplyProperty and ApplyPropertyValue, then applies child records through ReadChildComponent.
 * Each of those lists ends at a Null end marker. Component references are only noted in
 * m_pendingReferences while reading. ResolveReferences sets the ones found under the root at the
 * end of the root's state, and ResolveWindowReferences then looks the rest up among the open
 * windows. Extra properties are matched by setting m_pendingPropertyName before the object
 * declares its extra properties, which calls back into DeclareValueProperty or
 * DeclareBinaryProperty.
 */
#include "persist/properties/TPropertyReader.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/properties/TComponent.h"
#include "persist/properties/TNotifyEvent.h"
#include "persist/stream/TMemoryStream.h"

#include <string>

namespace {

// Only object, collection and component properties can be stepped through in a dotted property
// path; any other kind ends the path with a failure.
bool IsObjectValued(TPropertyType type) {
    return type == TPropertyType::Object || type == TPropertyType::Collection ||
           type == TPropertyType::Component;
}

// The name used in the wrapped message: a component's name, else the class name.
std::string ObjectName(TPersistent& object) {
    if (auto* component = dynamic_cast<TComponent*>(&object);
        component && !component->Name().empty())
        return component->Name();
    return object.ClassName();
}

// Follows a path of component names from start: parts separated by "." or "->", each
// owned by the one before; "Owner" stays at the component reached so far.
TComponent* FindComponentPath(TComponent& start, std::string_view path) {
    TComponent* current = &start;
    std::size_t position = 0;
    // For "Owner.Panel1->Button1" the parts are "Owner", which keeps start, then "Panel1" found in
    // start, then "Button1" found in Panel1. Each step cuts at the nearer of the next "." or "->"
    // and skips one or two characters past it. When neither remains, both finds give npos and the
    // part runs to the end. An empty part, as in "a..b" or after a trailing dot, or any name not
    // found gives nullptr.
    for (;;) {
        const std::size_t dot = path.find('.', position);
        const std::size_t arrow = path.find("->", position);
        const std::size_t end = std::min(dot, arrow);
        const std::string_view part = path.substr(position, end - position);
        if (part.empty())
            return nullptr;
        if (!SameTextAscii(part, "Owner")) {
            current = current->FindComponent(part);
            if (!current)
                return nullptr;
        }
        if (end == std::string_view::npos)
            return current;
        position = end + (end == dot ? 1 : 2);
    }
}

// The unique-name step: the record's name unless an existing window bears it (ignoring
// ASCII case), then the first of name_1, name_2, ... that none bears.
std::string UniqueWindowName(const std::string& name) {
    // Windows() is scanned again for every candidate, so the answer reflects the windows open at
    // this moment.
    const auto taken = [](std::string_view candidate) {
        for (const TComponent* window : Windows())
            if (SameTextAscii(window->Name(), candidate))
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    // With windows Main and Main_1 open, "Main" is taken, "Main_1" is taken, and "Main_2" is
    // returned.
    for (long long n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

// Used on failure so that a half-read component keeps none of the three marks ReadComponentState
// may have set.
void ClearLoadingMarks(TComponent& component) {
    component.SetStateFlag(csReadingState, false);
    component.SetStateFlag(csReading, false);
    component.SetStateFlag(csLoading, false);
}

} // namespace

TPropertyReader::TPropertyReader(TReader& reader, TComponent& root)
    : m_reader(reader), m_root(root) {}

// The caller must already have consumed the signature. Window references are resolved only after
// the root's whole state, including its Loaded step, is done.
void TPropertyReader::ReadRootComponent() {
    std::uint8_t flags = 0;
    std::int32_t childPosition = 0;
    m_reader.GetPrefix(flags, childPosition); // flags and child position are ignored
    m_reader.GetName();                       // the class name is not compared with anything
    ReadComponentState(m_root, true);
    ResolveWindowReferences();
}

void TPropertyReader::ReadComponentState(TComponent& component, bool isRoot) {
    try {
        component.SetStateFlag(csLoading, true);
        component.SetStateFlag(csReading, true);
        // The program reaches the root by its name, so a record never renames it: a name
        // that passes the naming rule's checks leaves the current name as it is.
        if (isRoot)
            component.CheckName(UniqueWindowName(m_reader.GetName()));

        // The marks go up in the order loading, reading, reading-state and come down in reverse.
        // ReadStateDone runs after the reading-state mark is cleared, and Loaded runs between
        // clearing the reading mark and clearing the loading mark.
        component.SetStateFlag(csReadingState, true);
        // Properties run until the Null end marker, which GetListEnd consumes; child records
        // follow in the same way with their own end marker.
        while (!m_reader.AtEndMarker())
            ApplyProperty(component);
        m_reader.GetListEnd();
        while (!m_reader.AtEndMarker())
            ReadChildComponent();
        m_reader.GetListEnd();
        // Only the root resolves, and only after all children, so a reference in any record may
        // name a component whose record comes later.
        if (isRoot)
            ResolveReferences();
        component.SetStateFlag(csReadingState, false);
        component.ReadStateDone();

        component.SetStateFlag(csReading, false);
        component.Loaded();
        component.SetStateFlag(csLoading, false);
    } catch (...) {
        // The end steps do not run, but a failed record must not leave the component
        // marked as loading for the rest of the run.
        ClearLoadingMarks(component);
        throw;
    }
}

void TPropertyReader::ApplyProperty(TPersistent& object) {
    // The record name is a dotted path such as "Font.Size". Each part before the last must name an
    // object-valued property whose getter returns an object, and the last part names the property
    // that is set. On every failure the value is consumed before the error is raised, so the
    // stream stays at the next record.
    const std::string path = m_reader.GetName();
    try {
        TPersistent* current = &object;
        std::size_t start = 0;
        for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
            const TPropertyInfo* property = FindProperty(
                current->PropertyTable(), std::string_view(path).substr(start, dot - start));
            if (!property) {
                m_reader.DiscardValue();
                throw EReadError(std::string(Msg::UnknownProperty));
            }
            TPersistent* next = IsObjectValued(property->Type) && property->GetObject
                                    ? property->GetObject(*current)
                                    : nullptr;
            if (!next) {
                m_reader.DiscardValue();
                throw EReadError(std::string(Msg::InvalidPropertyPath));
            }
            current = next;
        }
        const std::string last = path.substr(start);
        if (const TPropertyInfo* property = FindProperty(current->PropertyTable(), last)) {
            ApplyPropertyValue(*current, *property);
        } else {
            // A name missing from the table is offered to the object's extra properties. A
            // matching declaration clears m_pendingPropertyName and reads the value, so a name
            // still pending afterwards is unknown. An empty last part, as in "Font.", is unknown
            // as well.
            if (!last.empty()) {
                m_pendingPropertyName = last;
                current->DeclareExtraProperties(*this);
            }
            if (last.empty() || !m_pendingPropertyName.empty()) {
                m_pendingPropertyName.clear();
                m_reader.DiscardValue();
                throw EReadError(std::string(Msg::UnknownProperty));
            }
        }
    } catch (const Exception& failure) {
        // This also catches the errors raised in the try block and those of nested records such as
        // collection items, so each level adds its own object name and path to the message. The
        // pending name is cleared so that no later declaration can match it.
        m_pendingPropertyName.clear();
        throw EReadError(
            FormatMessage(Msg::ReadingProperty, ObjectName(object), ".", path, failure.Message()));
    }
}

void TPropertyReader::ApplyReferenceOrNil(TPersistent& object, const TPropertyInfo& property) {
    // False, True and Null tags are taken as identifiers because PutIdentifier writes names spelt
    // like those words as bare tags.
    switch (m_reader.PeekTag()) {
    case TValueType::Nil:
        m_reader.GetTag();
        property.SetObject(object, nullptr);
        return;
    case TValueType::Ident:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Null:
        // The text is stored unresolved. The property keeps its value until ResolveReferences or
        // ResolveWindowReferences sets it.
        m_pendingReferences.push_back({&object, &property, m_reader.GetIdentifier()});
        return;
    default:
        m_reader.DiscardValue();
        RaiseInvalidValue();
    }
}

namespace {

// Position in the property's identifier list, compared ignoring ASCII case, or -1 when absent. It
// is the ordinal of an enumeration value and the bit number of a set member.
int IdentifierIndex(const TPropertyInfo& property, std::string_view text) {
    for (std::size_t i = 0; i < property.Identifiers.size(); ++i)
        if (SameTextAscii(property.Identifiers[i], text))
            return static_cast<int>(i);
    return -1;
}

} // namespace

void TPropertyReader::ApplyPropertyValue(TPersistent& object, const TPropertyInfo& property) {
    // The value is skipped before failing so the stream stays in step for the next record.
    if (!property.HasSetter()) {
        m_reader.DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    switch (property.Type) {
    case TPropertyType::Integer:
        property.SetOrdinal(object, m_reader.GetInteger());
        return;
    case TPropertyType::NamedInteger:
        // A named integer takes either one of its listed names, giving that name's value, or a
        // plain integer.
        if (m_reader.PeekTag() == TValueType::Ident) {
            const std::string name = m_reader.GetIdentifier();
            for (const TIdentEntry& entry : property.Names)
                if (SameTextAscii(entry.Name, name)) {
                    property.SetOrdinal(object, entry.Value);
                    return;
                }
            RaiseInvalidValue();
        }
        property.SetOrdinal(object, m_reader.GetInteger());
        return;
    case TPropertyType::Enumeration: {
        const int index = IdentifierIndex(property, m_reader.GetIdentifier());
        if (index < 0)
            RaiseInvalidValue();
        property.SetOrdinal(object, index);
        return;
    }
    case TPropertyType::Set: {
        m_reader.ExpectTag(TValueType::Set);
        std::int64_t mask = 0;
        // Set members are names ending with an empty name. With identifiers A, B and C, the
        // members "A" and "C" give mask 1|4 = 5. Index 64 and above would shift past the 64-bit
        // mask, so it is refused after the rest of the set body is skipped.
        for (std::string name = m_reader.GetName(); !name.empty(); name = m_reader.GetName()) {
            const int index = IdentifierIndex(property, name);
            if (index < 0 || index >= 64) {
                m_reader.DiscardSetBody();
                RaiseInvalidValue();
            }
            mask |= std::int64_t{1} << index;
        }
        property.SetOrdinal(object, mask);
        return;
    }
    case TPropertyType::Text:
        property.SetText(object, m_reader.GetString());
        return;
    case TPropertyType::Collection:
        // A collection value is applied to the collection the property already holds. Any other
        // tag is handled like a component reference.
        if (m_reader.PeekTag() == TValueType::Collection) {
            auto* collection = property.GetObject
                                   ? dynamic_cast<TCollection*>(property.GetObject(object))
                                   : nullptr;
            if (!collection) {
                m_reader.DiscardValue();
                RaiseInvalidValue();
            }
            m_reader.GetTag();
            ApplyCollection(*collection);
            return;
        }
        ApplyReferenceOrNil(object, property);
        return;
    case TPropertyType::Object:
    case TPropertyType::Component:
        // A nested object that is not a collection, or a reference, cannot take a
        // collection's items.
        if (m_reader.PeekTag() == TValueType::Collection) {
            m_reader.DiscardValue();
            RaiseInvalidValue();
        }
        ApplyReferenceOrNil(object, property);
        return;
    case TPropertyType::Event: {
        TNotifyEvent* slot = property.GetEvent(object);
        const TValueType tag = m_reader.PeekTag();
        // Nil empties the slot. An identifier must name a handler the root finds; the slot then
        // records the root as owner together with the name, which TPropertyWriter checks when
        // writing it back. A missing slot or any other tag fails after the value is skipped.
        if (slot && tag == TValueType::Nil) {
            m_reader.GetTag();
            *slot = TNotifyEvent{};
            return;
        }
        if (slot && tag == TValueType::Ident) {
            const std::string name = m_reader.GetIdentifier();
            std::function<void()> handler = m_root.FindHandler(name);
            if (!handler)
                RaiseInvalidValue();
            slot->HandlerOwner = &m_root;
            slot->HandlerName = name;
            slot->Handler = std::move(handler);
            return;
        }
        m_reader.DiscardValue();
        RaiseInvalidValue();
    }
    }
}

void TPropertyReader::ApplyCollection(TCollection& collection) {
    // The nesting level caps how deep collections and child records may be applied within each
    // other, failing before anything is read at the limit.
    TNestingLevel level(m_applyDepth);
    // BeginUpdate is matched by exactly one EndUpdate: on success after the closing end marker, on
    // failure before the failure is raised again.
    collection.BeginUpdate();
    try {
        // An empty collection value leaves the items as they are.
        if (!m_reader.AtEndMarker())
            collection.Clear();
        while (!m_reader.AtEndMarker()) {
            if (IsIntegerTag(m_reader.PeekTag()))
                m_reader.GetInteger(); // an item index is read and ignored
            // Each record item becomes a newly added item, whose properties sit between a List tag
            // and a Null end marker.
            TPersistent& item = collection.Add();
            m_reader.GetListBegin();
            while (!m_reader.AtEndMarker())
                ApplyProperty(item);
            m_reader.GetListEnd();
        }
        m_reader.GetListEnd();
    } catch (...) {
        try {
            collection.EndUpdate();
        } catch (...) {
            // The first failure is the one reported.
        }
        throw;
    }
    collection.EndUpdate();
}

void TPropertyReader::DeclareValueProperty(std::string_view name, const TValueReader& reader,
                                           const TValueWriter&, bool) {
    // Only the declaration whose name matches the pending name, ignoring ASCII case, acts.
    // Clearing the name tells ApplyProperty that the record was taken.
    if (m_pendingPropertyName.empty() || !SameTextAscii(name, m_pendingPropertyName))
        return;
    m_pendingPropertyName.clear();
    if (!reader) {
        m_reader.DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    reader(m_reader);
}

void TPropertyReader::DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                                            const TBinaryWriter&, bool) {
    if (m_pendingPropertyName.empty() || !SameTextAscii(name, m_pendingPropertyName))
        return;
    m_pendingPropertyName.clear();
    // The tag is checked before the reader so that a value of the wrong kind fails as an invalid
    // value and is skipped.
    if (m_reader.PeekTag() != TValueType::Binary) {
        m_reader.DiscardValue();
        RaiseInvalidValue();
    }
    if (!reader) {
        m_reader.DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    m_reader.GetTag();
    // Negative lengths fail; the length is checked against what can still follow
    // before anything is allocated.
    const std::int64_t length = m_reader.GetLength(1);
    // The class's reader sees only the bytes of its own value: in place when the record is
    // in memory, else a copy.
    if (const char* bytes = m_reader.GetRawInPlace(length)) {
        // For a 12-byte value in an in-memory record, the class's reader gets a view over exactly
        // those 12 bytes, and the TReader has already moved past them.
        TMemoryView data(bytes, length);
        reader(data);
        return;
    }
    // When the stream gives no bytes in place, the value is copied into a memory stream of the
    // checked length and read from its start.
    TMemoryStream data;
    data.SetSize(length);
    if (length > 0)
        m_reader.GetRaw(data.Memory(), length);
    data.SetPosition(0);
    reader(data);
}

void TPropertyReader::ReadChildComponent() {
    std::uint8_t flags = 0;
    std::int32_t childPosition = 0;
    m_reader.GetPrefix(flags, childPosition);
    const std::string className = m_reader.GetName();
    if (!m_root.HasFieldClass(className))
        throw EClassNotFound(FormatMessage(Msg::ClassNotFound, className));
    // The record is applied to the root's field of that name; there is no way to create
    // a component of a class by its name.
    TComponent* child = m_root.FindComponent(m_reader.GetName());
    // The name must lead to one of the root's components whose class name matches the record's
    // class, ignoring ASCII case.
    if (!child || !SameTextAscii(child->ClassName(), className))
        throw EClassNotFound(FormatMessage(Msg::ClassNotFound, className));
    TNestingLevel level(m_applyDepth);
    ReadComponentState(*child, false);
}

void TPropertyReader::ResolveReferences() {
    // The list is taken out first so that the references kept for windows can be put back into the
    // emptied member while iterating.
    std::vector<TPendingReference> pending = std::move(m_pendingReferences);
    m_pendingReferences.clear();
    for (const TPendingReference& reference : pending) {
        TComponent* found = FindComponentPath(m_root, reference.Text);
        // "Button1" found under the root is set, "Form2.Edit1" not found there is kept for the
        // window lookup, and "Gone" is set to none.
        if (found)
            reference.Property->SetObject(*reference.Object, found);
        else if (reference.Text.find('.') != std::string::npos)
            m_pendingReferences.push_back(reference); // names a component of another window
        else
            reference.Property->SetObject(*reference.Object, nullptr);
    }
}

void TPropertyReader::ResolveWindowReferences() {
    std::vector<TPendingReference> pending = std::move(m_pendingReferences);
    m_pendingReferences.clear();
    for (const TPendingReference& reference : pending) {
        const std::size_t dot = reference.Text.find('.');
        // For "Form2.Edit1" the window name is "Form2" and "Edit1" is followed from that window.
        // Only the first window whose name matches, ignoring ASCII case, is tried.
        const std::string_view windowName = std::string_view(reference.Text).substr(0, dot);
        const std::string_view rest = std::string_view(reference.Text).substr(dot + 1);
        TComponent* found = nullptr;
        const std::vector<TComponent*> windows = Windows();
        for (TComponent* window : windows)
            if (SameTextAscii(window->Name(), windowName)) {
                found = FindComponentPath(*window, rest);
                break;
            }
        // A window that is not open now is not waited for: the reference becomes none.
        reference.Property->SetObject(*reference.Object, found);
    }
}
