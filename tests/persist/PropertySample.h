#pragma once
// Small persisted classes for the property streaming tests: a component with one property
// of every kind, a nested object holding a collection, collection items that nest, and
// extra value and binary properties. Every change is logged, so tests can see order.
#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/properties/PropertyTable.h"
#include "persist/properties/TComponent.h"
#include "persist/properties/TNotifyEvent.h"
#include "persist/properties/TPropertyFiler.h"
#include "persist/stream/TStream.h"

#include <memory>
#include <string>
#include <vector>

namespace sample {

inline constexpr std::string_view kStyleIdents[] = {"stA", "stB", "stC"};
inline constexpr std::string_view kOptionIdents[] = {"opX", "opY", "opZ"};
inline constexpr TIdentEntry kColourNames[] = {{0x0000FF, "clRed"}, {-16777211, "clWindow"}};

class TItem;

class TItems : public TCollection {
public:
    std::string ClassName() const override { return "TItems"; }
    int Count() const override { return static_cast<int>(m_items.size()); }
    TPersistent& Item(int index) override;
    TItem& At(int index);
    void Clear() override { m_items.clear(); }
    TPersistent& Add() override;
    void BeginUpdate() override { ++Begins; }
    void EndUpdate() override { ++Ends; }

    int Begins = 0;
    int Ends = 0;

private:
    std::vector<std::unique_ptr<TItem>> m_items;
};

// A collection item: Title, Value and a collection of further items (for nesting).
class TItem : public TPersistent {
public:
    std::string ClassName() const override { return "TItem"; }
    const TPropertyTable& PropertyTable() const override;
    std::string Title;
    std::int32_t Value = 0;
    TItems Children;
};

inline TPersistent& TItems::Item(int index) {
    return *m_items[static_cast<std::size_t>(index)];
}
inline TItem& TItems::At(int index) {
    return *m_items[static_cast<std::size_t>(index)];
}
inline TPersistent& TItems::Add() {
    m_items.push_back(std::make_unique<TItem>());
    return *m_items.back();
}

// A nested object: Size, a collection Parts, Label, and the extra value property Mark.
class TInner : public TPersistent {
public:
    std::string ClassName() const override { return "TInner"; }
    const TPropertyTable& PropertyTable() const override;
    void DeclareExtraProperties(TPropertyFiler& filer) override {
        filer.DeclareValueProperty(
            "Mark", [this](TReader& r) { Mark = r.GetInteger(); },
            [this](TWriter& w) { w.PutInteger(Mark); }, Mark != 0);
    }
    std::int32_t Size = 0;
    TItems Parts;
    std::string Label;
    std::int32_t Mark = 0;
    bool FailWriting = false; // the Label getter raises, for the path's restoration
};

class TSample : public TComponent {
public:
    explicit TSample(TComponent* owner = nullptr, std::string name = {}) : TComponent(owner) {
        if (!name.empty())
            SetName(name);
    }
    std::string ClassName() const override { return "TSample"; }
    const TPropertyTable& PropertyTable() const override;

    void DeclareExtraProperties(TPropertyFiler& filer) override {
        filer.DeclareValueProperty(
            "Extra",
            [this](TReader& r) {
                if (FailExtra)
                    throw EConvertError("Extra kaputt");
                r.GetListBegin();
                Extra = r.GetInteger();
                r.GetListEnd();
            },
            [this](TWriter& w) {
                w.PutListBegin();
                w.PutInteger(Extra);
                w.PutListEnd();
            },
            Extra != 0);
        filer.DeclareBinaryProperty(
            "Blob",
            [this](TStream& s) {
                BlobPosition = s.Position();
                BlobSize = s.Size();
                Blob.assign(static_cast<std::size_t>(BlobSize), '\0');
                s.ReadBuffer(Blob.data(), BlobSize);
            },
            [this](TStream& s) {
                s.WriteBuffer(Blob.data(), static_cast<std::int64_t>(Blob.size()));
            },
            !Blob.empty());
    }

    std::function<void()> FindHandler(std::string_view name) override {
        if (SameTextAscii(name, "SampleFire"))
            return [this] { ++Fired; };
        return {};
    }
    bool HasFieldClass(std::string_view className) const override {
        return SameTextAscii(className, "TSample") && AcceptChildren;
    }
    void ReadStateDone() override {
        Log.push_back("ReadStateDone state=" + std::to_string(State()));
    }
    void Loaded() override {
        Log.push_back("Loaded state=" + std::to_string(State()));
        TComponent::Loaded();
    }

    std::int32_t Count = 0;
    std::int32_t Colour = -16777211;
    std::int64_t Style = 0;
    bool Flag = false;
    std::int64_t Options = 0;
    std::string Caption;
    TInner Inner;
    TItems Items;
    TComponent* Link = nullptr;
    TNotifyEvent OnFire;
    std::int32_t Locked = 7;
    std::int32_t Hidden = 0; // stored only while Count is above 100
    std::int32_t Extra = 0;
    std::string Blob;
    std::int64_t BlobPosition = -1;
    std::int64_t BlobSize = -1;
    bool FailExtra = false;
    bool AcceptChildren = false;
    int Fired = 0;
    std::vector<std::string> Log;
};

// A component of another class, which Link refuses.
class TStranger : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TStranger"; }
};

// The window that owns the samples.
class TWindow : public TComponent {
public:
    explicit TWindow(std::string name) { SetName(name); }
    std::string ClassName() const override { return "TWindow"; }
};

// ---- the tables ----

template <typename T> TPropertyInfo IntegerProperty(std::string name, std::int32_t T::*member) {
    TPropertyInfo p;
    p.Name = std::move(name);
    p.GetOrdinal = [member](TPersistent& o) -> std::int64_t { return static_cast<T&>(o).*member; };
    p.SetOrdinal = [member](TPersistent& o, std::int64_t v) {
        static_cast<T&>(o).*member = static_cast<std::int32_t>(v);
    };
    return p;
}

template <typename T> TPropertyInfo TextProperty(std::string name, std::string T::*member) {
    TPropertyInfo p;
    p.Name = std::move(name);
    p.Type = TPropertyType::Text;
    p.GetText = [member](TPersistent& o) { return static_cast<T&>(o).*member; };
    p.SetText = [member](TPersistent& o, std::string v) {
        static_cast<T&>(o).*member = std::move(v);
    };
    return p;
}

// Replacing a whole nested object or collection is refused, as the list's classes do.
inline void RefuseReplacement(TPersistent* by, std::string_view className) {
    const std::string from = by ? by->ClassName() : std::string("nil");
    throw EConvertError(FormatMessage(Msg::AssignError, from, className));
}

template <typename T, typename C> TPropertyInfo CollectionProperty(std::string name, C T::*member) {
    TPropertyInfo p;
    p.Name = std::move(name);
    p.Type = TPropertyType::Collection;
    p.GetObject = [member](TPersistent& o) -> TPersistent* {
        return &(static_cast<T&>(o).*member);
    };
    p.SetObject = [](TPersistent&, TPersistent* by) { RefuseReplacement(by, "TItems"); };
    return p;
}

inline const TPropertyTable& TItem::PropertyTable() const {
    static const TPropertyTable table = [] {
        TPropertyTable t;
        t.push_back(TextProperty("Title", &TItem::Title));
        t.push_back(IntegerProperty("Value", &TItem::Value));
        t.back().Default = 0;
        t.push_back(CollectionProperty("Children", &TItem::Children));
        return t;
    }();
    return table;
}

inline const TPropertyTable& TInner::PropertyTable() const {
    static const TPropertyTable table = [] {
        TPropertyTable t;
        t.push_back(IntegerProperty("Size", &TInner::Size));
        t.back().Default = 0;
        t.push_back(CollectionProperty("Parts", &TInner::Parts));
        t.back().Stored = [](TPersistent& o) { return static_cast<TInner&>(o).Parts.Count() > 0; };
        t.push_back(TextProperty("Label", &TInner::Label));
        t.back().GetText = [](TPersistent& o) {
            auto& inner = static_cast<TInner&>(o);
            if (inner.FailWriting)
                throw EWriteError("Label kaputt");
            return inner.Label;
        };
        return t;
    }();
    return table;
}

inline const TPropertyTable& TSample::PropertyTable() const {
    static const TPropertyTable table = [] {
        TPropertyTable t = TComponent::ComponentPropertyTable();
        t.push_back(IntegerProperty("Count", &TSample::Count));
        t.back().Default = 0;
        t.back().SetOrdinal = [](TPersistent& o, std::int64_t v) {
            if (v < 0)
                throw EConvertError("Count negativ");
            auto& s = static_cast<TSample&>(o);
            s.Count = static_cast<std::int32_t>(v);
            s.Log.push_back("Count=" + std::to_string(v));
        };
        t.push_back(IntegerProperty("Colour", &TSample::Colour));
        t.back().Type = TPropertyType::NamedInteger;
        t.back().Names = kColourNames;
        t.back().Default = -16777211;
        TPropertyInfo style;
        style.Name = "Style";
        style.Type = TPropertyType::Enumeration;
        style.Identifiers = kStyleIdents;
        style.Default = 0;
        style.GetOrdinal = [](TPersistent& o) { return static_cast<TSample&>(o).Style; };
        style.SetOrdinal = [](TPersistent& o, std::int64_t v) {
            static_cast<TSample&>(o).Style = v;
        };
        t.push_back(style);
        TPropertyInfo flag;
        flag.Name = "Flag";
        flag.Type = TPropertyType::Enumeration;
        flag.Identifiers = kBooleanIdents;
        flag.Default = 0;
        flag.GetOrdinal = [](TPersistent& o) -> std::int64_t {
            return static_cast<TSample&>(o).Flag;
        };
        flag.SetOrdinal = [](TPersistent& o, std::int64_t v) {
            static_cast<TSample&>(o).Flag = v != 0;
        };
        t.push_back(flag);
        TPropertyInfo options;
        options.Name = "Options";
        options.Type = TPropertyType::Set;
        options.Identifiers = kOptionIdents;
        options.Default = 0;
        options.GetOrdinal = [](TPersistent& o) { return static_cast<TSample&>(o).Options; };
        options.SetOrdinal = [](TPersistent& o, std::int64_t v) {
            static_cast<TSample&>(o).Options = v;
        };
        t.push_back(options);
        t.push_back(TextProperty("Caption", &TSample::Caption));
        TPropertyInfo inner;
        inner.Name = "Inner";
        inner.Type = TPropertyType::Object;
        inner.GetObject = [](TPersistent& o) -> TPersistent* {
            return &static_cast<TSample&>(o).Inner;
        };
        inner.SetObject = [](TPersistent&, TPersistent* by) { RefuseReplacement(by, "TInner"); };
        t.push_back(inner);
        t.push_back(CollectionProperty("Items", &TSample::Items));
        TPropertyInfo link;
        link.Name = "Link";
        link.Type = TPropertyType::Component;
        link.GetObject = [](TPersistent& o) -> TPersistent* {
            return static_cast<TSample&>(o).Link;
        };
        link.SetObject = [](TPersistent& o, TPersistent* by) {
            auto& s = static_cast<TSample&>(o);
            if (dynamic_cast<TStranger*>(by))
                throw EConvertError(FormatMessage(Msg::AssignError, by->ClassName(), "TSample"));
            s.Link = static_cast<TComponent*>(by);
            s.Log.push_back("Link=" + (s.Link ? s.Link->Name() : std::string("none")));
        };
        t.push_back(link);
        TPropertyInfo fire;
        fire.Name = "OnFire";
        fire.Type = TPropertyType::Event;
        fire.GetEvent = [](TPersistent& o) { return &static_cast<TSample&>(o).OnFire; };
        t.push_back(fire);
        t.push_back(IntegerProperty("Locked", &TSample::Locked));
        t.back().SetOrdinal = nullptr;
        t.push_back(IntegerProperty("Hidden", &TSample::Hidden));
        t.back().Stored = [](TPersistent& o) { return static_cast<TSample&>(o).Count > 100; };
        return t;
    }();
    return table;
}

} // namespace sample
