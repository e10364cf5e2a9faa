// The property level of TReader: applying a component stream to an existing component.
#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/PropertyStreaming.h"
#include "persist/TComponent.h"
#include "persist/TFiler.h"
#include "persist/TMemoryStream.h"
#include "persist/TNotifyEvent.h"

#include <mutex>
#include <string>

namespace {

// Guards component names across the program while a record is applied, since the
// unique-name step and the naming rule consult them.
std::mutex& ComponentNamingLock() {
    static std::mutex lock;
    return lock;
}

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
    const auto taken = [](std::string_view candidate) {
        for (const TComponent* window : Windows())
            if (SameTextAscii(window->Name(), candidate))
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    for (long long n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

void ClearLoadingMarks(TComponent& component) {
    component.SetStateFlag(csReadingState, false);
    component.SetStateFlag(csReading, false);
    component.SetStateFlag(csLoading, false);
}

} // namespace

TComponent& LoadComponent(TStream& stream, TComponent& root) {
    TReader reader(stream, kFilerBufferSize);
    reader.GetSignature();
    // Declared after the reader, so it is released before the reader.
    std::lock_guard lock(ComponentNamingLock());
    try {
        std::uint8_t flags = 0;
        std::int32_t childPosition = 0;
        reader.GetPrefix(flags, childPosition);
        reader.GetName(); // the class name is not compared with anything
        root.SetStateFlag(csLoading, true);
        root.SetStateFlag(csReading, true);
        // The program reaches the root by its name, so a record never renames it: a
        // name that passes the naming rule's checks leaves the current name as it is.
        root.CheckName(UniqueWindowName(reader.GetName()));
        reader.Root = &root;
        reader.LookupRoot = &root;

        root.SetStateFlag(csReadingState, true);
        while (!reader.AtEndMarker())
            reader.ApplyProperty(root);
        reader.GetListEnd();
        while (!reader.AtEndMarker())
            reader.ReadChildComponent();
        reader.GetListEnd();
        reader.ResolveReferences();
        root.SetStateFlag(csReadingState, false);
        root.ReadStateDone();

        root.SetStateFlag(csReading, false);
        root.Loaded();
        root.SetStateFlag(csLoading, false);
        reader.ResolveWindowReferences();
    } catch (...) {
        reader.PendingReferences.clear();
        // The end steps do not run, but a failed record must not leave the root marked
        // as loading for the rest of the run.
        ClearLoadingMarks(root);
        throw;
    }
    return root;
}

void TReader::ApplyProperty(TPersistent& object) {
    const std::string path = GetName();
    try {
        TPersistent* current = &object;
        std::size_t start = 0;
        for (std::size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
            const TPropertyInfo* property = FindProperty(
                current->PropertyTable(), std::string_view(path).substr(start, dot - start));
            if (!property) {
                DiscardValue();
                throw EReadError(std::string(Msg::UnknownProperty));
            }
            TPersistent* next = IsObjectValued(property->Type) && property->GetObject
                                    ? property->GetObject(*current)
                                    : nullptr;
            if (!next) {
                DiscardValue();
                throw EReadError(std::string(Msg::InvalidPropertyPath));
            }
            current = next;
        }
        const std::string last = path.substr(start);
        if (const TPropertyInfo* property = FindProperty(current->PropertyTable(), last)) {
            ApplyPropertyValue(*current, *property);
        } else {
            if (!last.empty()) {
                PendingPropertyName = last;
                current->DeclareExtraProperties(*this);
            }
            if (last.empty() || !PendingPropertyName.empty()) {
                PendingPropertyName.clear();
                DiscardValue();
                throw EReadError(std::string(Msg::UnknownProperty));
            }
        }
    } catch (const Exception& failure) {
        PendingPropertyName.clear();
        throw EReadError(
            FormatMessage(Msg::ReadingProperty, ObjectName(object), ".", path, failure.Message()));
    }
}

namespace {

// A nil value replaces the object by none; an identifier, false, true or null value is a
// component reference by that text, set once the record has been read.
void ApplyReferenceOrNil(TReader& reader, TPersistent& object, const TPropertyInfo& property) {
    switch (reader.PeekTag()) {
    case TValueType::Nil:
        reader.GetTag();
        property.SetObject(object, nullptr);
        return;
    case TValueType::Ident:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Null:
        reader.PendingReferences.push_back({&object, &property, reader.GetIdentifier()});
        return;
    default:
        reader.DiscardValue();
        RaiseInvalidValue();
    }
}

int IdentifierIndex(const TPropertyInfo& property, std::string_view text) {
    for (std::size_t i = 0; i < property.Identifiers.size(); ++i)
        if (SameTextAscii(property.Identifiers[i], text))
            return static_cast<int>(i);
    return -1;
}

} // namespace

void TReader::ApplyPropertyValue(TPersistent& object, const TPropertyInfo& property) {
    if (!property.HasSetter()) {
        DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    switch (property.Type) {
    case TPropertyType::Integer:
        property.SetOrdinal(object, GetInteger());
        return;
    case TPropertyType::NamedInteger:
        if (PeekTag() == TValueType::Ident) {
            const std::string name = GetIdentifier();
            for (const TIdentEntry& entry : property.Names)
                if (SameTextAscii(entry.Name, name)) {
                    property.SetOrdinal(object, entry.Value);
                    return;
                }
            RaiseInvalidValue();
        }
        property.SetOrdinal(object, GetInteger());
        return;
    case TPropertyType::Enumeration: {
        const int index = IdentifierIndex(property, GetIdentifier());
        if (index < 0)
            RaiseInvalidValue();
        property.SetOrdinal(object, index);
        return;
    }
    case TPropertyType::Set: {
        ExpectTag(TValueType::Set);
        std::int64_t mask = 0;
        for (std::string name = GetName(); !name.empty(); name = GetName()) {
            const int index = IdentifierIndex(property, name);
            if (index < 0 || index >= 64) {
                DiscardSetBody();
                RaiseInvalidValue();
            }
            mask |= std::int64_t{1} << index;
        }
        property.SetOrdinal(object, mask);
        return;
    }
    case TPropertyType::Text:
        property.SetText(object, GetString());
        return;
    case TPropertyType::Collection:
        if (PeekTag() == TValueType::Collection) {
            auto* collection = property.GetObject
                                   ? dynamic_cast<TCollection*>(property.GetObject(object))
                                   : nullptr;
            if (!collection) {
                DiscardValue();
                RaiseInvalidValue();
            }
            GetTag();
            ApplyCollection(*collection);
            return;
        }
        ApplyReferenceOrNil(*this, object, property);
        return;
    case TPropertyType::Object:
        // A nested object that is not a collection cannot take a collection's items.
        if (PeekTag() == TValueType::Collection) {
            DiscardValue();
            RaiseInvalidValue();
        }
        ApplyReferenceOrNil(*this, object, property);
        return;
    case TPropertyType::Component:
        if (PeekTag() == TValueType::Collection) {
            DiscardValue();
            RaiseInvalidValue();
        }
        ApplyReferenceOrNil(*this, object, property);
        return;
    case TPropertyType::Event: {
        TNotifyEvent* slot = property.GetEvent(object);
        const TValueType tag = PeekTag();
        if (slot && tag == TValueType::Nil) {
            GetTag();
            *slot = TNotifyEvent{};
            return;
        }
        if (slot && tag == TValueType::Ident) {
            const std::string name = GetIdentifier();
            std::function<void()> handler =
                Root ? Root->FindHandler(name) : std::function<void()>();
            if (!handler)
                RaiseInvalidValue();
            slot->HandlerOwner = Root;
            slot->HandlerName = name;
            slot->Handler = std::move(handler);
            return;
        }
        DiscardValue();
        RaiseInvalidValue();
    }
    }
}

void TReader::ApplyCollection(TCollection& collection) {
    TNestingLevel level(m_applyDepth);
    collection.BeginUpdate();
    try {
        // An empty collection value leaves the items as they are.
        if (!AtEndMarker())
            collection.Clear();
        while (!AtEndMarker()) {
            if (IsIntegerTag(PeekTag()))
                GetInteger(); // an item index is read and ignored
            TPersistent& item = collection.Add();
            GetListBegin();
            while (!AtEndMarker())
                ApplyProperty(item);
            GetListEnd();
        }
        GetListEnd();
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

void TReader::DeclareValueProperty(std::string_view name, const TValueReader& reader,
                                   const TValueWriter&, bool) {
    if (PendingPropertyName.empty() || !SameTextAscii(name, PendingPropertyName))
        return;
    PendingPropertyName.clear();
    if (!reader) {
        DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    reader(*this);
}

void TReader::DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                                    const TBinaryWriter&, bool) {
    if (PendingPropertyName.empty() || !SameTextAscii(name, PendingPropertyName))
        return;
    PendingPropertyName.clear();
    if (PeekTag() != TValueType::Binary) {
        DiscardValue();
        RaiseInvalidValue();
    }
    if (!reader) {
        DiscardValue();
        throw EReadError(std::string(Msg::ReadOnlyProperty));
    }
    GetTag();
    // Negative lengths fail; the length is checked against what can still follow
    // before anything is allocated.
    const std::int64_t length = GetLength(1);
    // The class's reader sees only the bytes of its own value.
    TMemoryStream data;
    data.SetSize(length);
    if (length > 0)
        GetRaw(data.Memory(), length);
    data.SetPosition(0);
    reader(data);
}

void TReader::ReadChildComponent() {
    std::uint8_t flags = 0;
    std::int32_t childPosition = 0;
    GetPrefix(flags, childPosition);
    const std::string className = GetName();
    if (!Root || !Root->HasFieldClass(className))
        throw EClassNotFound(FormatMessage(Msg::ClassNotFound, className));
    // The record is applied to the root's field of that name; there is no way to create
    // a component of a class by its name.
    TComponent* child = Root->FindComponent(GetName());
    if (!child || !SameTextAscii(child->ClassName(), className))
        throw EClassNotFound(FormatMessage(Msg::ClassNotFound, className));
    TNestingLevel level(m_applyDepth);
    try {
        child->SetStateFlag(csLoading, true);
        child->SetStateFlag(csReading, true);
        child->SetStateFlag(csReadingState, true);
        while (!AtEndMarker())
            ApplyProperty(*child);
        GetListEnd();
        while (!AtEndMarker())
            ReadChildComponent();
        GetListEnd();
        child->SetStateFlag(csReadingState, false);
        child->ReadStateDone();
        child->SetStateFlag(csReading, false);
        child->Loaded();
        child->SetStateFlag(csLoading, false);
    } catch (...) {
        ClearLoadingMarks(*child);
        throw;
    }
}

void TReader::ResolveReferences() {
    std::vector<TPendingReference> pending = std::move(PendingReferences);
    PendingReferences.clear();
    for (const TPendingReference& reference : pending) {
        TComponent* found = Root ? FindComponentPath(*Root, reference.Text) : nullptr;
        if (found)
            reference.Property->SetObject(*reference.Object, found);
        else if (reference.Text.find('.') != std::string::npos)
            PendingReferences.push_back(reference); // names a component of another window
        else
            reference.Property->SetObject(*reference.Object, nullptr);
    }
}

void TReader::ResolveWindowReferences() {
    std::vector<TPendingReference> pending = std::move(PendingReferences);
    PendingReferences.clear();
    for (const TPendingReference& reference : pending) {
        const std::size_t dot = reference.Text.find('.');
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
