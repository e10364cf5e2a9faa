/*
 * Each component registers itself in its owner's list at construction, and the two detach from
 * each other at destruction. Names are checked against that list by the naming rule. The base
 * table supplies Name and Tag, and a program-wide list records registered windows. FindComponent,
 * CheckName and SetName all read the same owner list.
 */
#include "persist/properties/TComponent.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"

#include <algorithm>

const TPropertyTable& TPersistent::PropertyTable() const {
    static const TPropertyTable empty;
    return empty;
}

void TPersistent::DeclareExtraProperties(TPropertyFiler&) {}

// The owner's list keeps construction order, which is the order FindComponent searches.
TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->m_components.push_back(this);
}

// Owned components are only detached here, never destroyed. Because their owner is now null, their
// own destructors later skip the erase.
TComponent::~TComponent() {
    // Owned components are members or owned elsewhere; they only lose their owner here.
    for (TComponent* component : m_components)
        component->m_owner = nullptr;
    if (m_owner)
        std::erase(m_owner->m_components, this);
    UnregisterWindow(*this);
}

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter or "_" first, then only letters, digits and "_" (ASCII only).
bool IsIdentifier(std::string_view name) {
    // "_a1" passes, but "1a", "a-b" and the empty name all fail.
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_'))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

// The empty name is allowed. Renaming only the case, as "button1" to "Button1", skips the
// duplicate search, which would otherwise find this very component.
void TComponent::CheckName(const std::string& name) const {
    if (name == m_name)
        return;
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError(FormatMessage(Msg::InvalidName, name));
    if (m_owner && !SameTextAscii(name, m_name)) {
        TComponent* other = m_owner->FindComponent(name);
        if (other && other != this)
            throw EComponentError(FormatMessage(Msg::DuplicateName, name));
    }
}

void TComponent::SetName(const std::string& name) {
    if (name == m_name)
        return;
    CheckName(name);
    m_name = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components are never found, so any number of them may share an owner.
    if (name.empty())
        return nullptr;
    for (TComponent* component : m_components)
        if (SameTextAscii(component->Name(), name))
            return component;
    return nullptr;
}

void TComponent::SetStateFlag(TComponentState flag, bool on) {
    if (on)
        m_state |= flag;
    else
        m_state &= ~static_cast<unsigned>(flag);
}

// Only csLoading is cleared. The other flags are left to the reading steps.
void TComponent::Loaded() {
    SetStateFlag(csLoading, false);
}

std::function<void()> TComponent::FindHandler(std::string_view) {
    return {};
}

bool TComponent::HasFieldClass(std::string_view) const {
    return false;
}

const TPropertyTable& TComponent::ComponentPropertyTable() {
    // The table is built once, on first use, under the language's guarantee for initialising
    // function-local statics.
    static const TPropertyTable table = [] {
        TPropertyTable t(2);
        TPropertyInfo& name = t[0];
        name.Name = "Name";
        name.Type = TPropertyType::Text;
        name.StoredNever = true;
        name.GetText = [](TPersistent& o) { return static_cast<TComponent&>(o).Name(); };
        // A record must not rename a component that the program reaches by its name: while
        // loading, the name is checked like any other and then left as it is.
        name.SetText = [](TPersistent& o, std::string value) {
            auto& component = static_cast<TComponent&>(o);
            // While loading, a wrong or duplicate name still raises, but a valid one is not
            // applied.
            if (component.State() & csLoading)
                component.CheckName(value);
            else
                component.SetName(value);
        };
        TPropertyInfo& tag = t[1];
        tag.Name = "Tag";
        tag.Default = 0;
        tag.GetOrdinal = [](TPersistent& o) -> std::int64_t {
            return static_cast<TComponent&>(o).Tag();
        };
        tag.SetOrdinal = [](TPersistent& o, std::int64_t v) {
            // The int64 value is truncated to 32 bits.
            static_cast<TComponent&>(o).SetTag(static_cast<std::int32_t>(v));
        };
        return t;
    }();
    return table;
}

namespace {

std::vector<TComponent*>& WindowList() {
    static std::vector<TComponent*> windows;
    return windows;
}

} // namespace

void RegisterWindow(TComponent& window) {
    auto& windows = WindowList();
    // A second registration of the same window is ignored.
    if (std::find(windows.begin(), windows.end(), &window) == windows.end())
        windows.push_back(&window);
}

void UnregisterWindow(TComponent& window) {
    // Removing a window that is not registered does nothing, so any component's destructor can
    // call this.
    std::erase(WindowList(), &window);
}

const std::vector<TComponent*>& Windows() {
    return WindowList();
}
