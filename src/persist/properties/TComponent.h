#pragma once
// The persisted objects: TPersistent (anything with a property table), TComponent (a named
// object with an owner that owns further components), and collections of items.
#include "persist/properties/PropertyTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TPropertyFiler;

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::string ClassName() const = 0;
    // The ordered property table of the object's class (an empty one by default).
    virtual const TPropertyTable& PropertyTable() const;
    // Declares the class's extra properties on the filer (none by default).
    virtual void DeclareExtraProperties(TPropertyFiler& filer);
};

// A collection of items of one class, persisted as a collection value.
class TCollection : public TPersistent {
public:
    virtual int Count() const = 0;
    virtual TPersistent& Item(int index) = 0;
    virtual void Clear() = 0;
    // Appends an item with the defaults of its class.
    virtual TPersistent& Add() = 0;
    virtual void BeginUpdate() {}
    // Ends a batch update; the owner is then told of the change once.
    virtual void EndUpdate() {}
};

// csLoading: from the start of applying a record to the end-of-loading step; csReading:
// while the record is being read; csReadingState: while the component reads its own state.
enum TComponentState : unsigned { csLoading = 1, csReading = 2, csReadingState = 4 };

class TComponent : public TPersistent {
public:
    // A component with an owner is one of the owner's components until it is destroyed.
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return m_name; }
    // The naming rule: an unchanged name does nothing; a name that is not empty and not an
    // identifier raises EComponentError "''%s'' ist kein gültiger Komponentenname"; the name
    // of another component of the same owner (ignoring ASCII case) raises EComponentError
    // "Eine Komponente mit der Bezeichnung %s existiert bereits".
    virtual void SetName(const std::string& name);
    // The two checks of the naming rule without taking the name: raises as SetName would,
    // does nothing for the current name.
    void CheckName(const std::string& name) const;
    TComponent* Owner() const { return m_owner; }

    std::int32_t Tag() const { return m_tag; }
    void SetTag(std::int32_t tag) { m_tag = tag; }

    // The table every component class begins with: Name (never stored: the name is the
    // record's header; while loading a record of it is checked but leaves the name as it
    // is) and Tag (default 0).
    static const TPropertyTable& ComponentPropertyTable();
    const TPropertyTable& PropertyTable() const override { return ComponentPropertyTable(); }

    // An owned component by name, ignoring ASCII case; nullptr when there is none.
    TComponent* FindComponent(std::string_view name) const;

    unsigned State() const { return m_state; }
    void SetStateFlag(TComponentState flag, bool on);

    // The child controls whose records follow the component's properties (none by default).
    virtual std::vector<TComponent*> ChildControls() { return {}; }
    // The step that ends reading its state (the reading mark is already cleared).
    virtual void ReadStateDone() {}
    // The end-of-loading step: leaves the loading state (overrides call the base).
    virtual void Loaded();
    // One of the class's own named handlers, bound to this object; empty when the class
    // has no handler of that name (compared ignoring ASCII case).
    virtual std::function<void()> FindHandler(std::string_view name);
    // The class of one of the component's named component fields, for a child record of
    // that class name; false when there is none (so the child fails "Klasse %s nicht gefunden").
    virtual bool HasFieldClass(std::string_view className) const;

private:
    std::string m_name;
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
    unsigned m_state = 0;
    std::int32_t m_tag = 0;
};

// The program's existing windows (and data modules), for the unique-name step of reading
// and for references that name a component of another window.
void RegisterWindow(TComponent& window);
void UnregisterWindow(TComponent& window);
const std::vector<TComponent*>& Windows();
