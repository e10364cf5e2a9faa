// The property table of the list: the control's entries, then the list's own, then its
// events, in the order in which they are written.
#include "components/TFont.h"
#include "components/TListView.h"
#include "persist/properties/PropertyBuilders.h"

#include <array>

namespace {
using C = TListView;
using namespace Props;

constexpr std::string_view kAlignIdents[] = {"alNone", "alTop",   "alBottom",
                                             "alLeft", "alRight", "alClient"};
constexpr std::string_view kAnchorIdents[] = {"akLeft", "akTop", "akRight", "akBottom"};
constexpr std::string_view kBiDiModeIdents[] = {"bdLeftToRight", "bdRightToLeft",
                                                "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"};
constexpr std::string_view kBorderStyleIdents[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
constexpr std::string_view kDragKindIdents[] = {"dkDrag", "dkDock"};
constexpr std::string_view kDragModeIdents[] = {"dmManual", "dmAutomatic"};
constexpr std::string_view kHotTrackStyleIdents[] = {"htHandPoint", "htUnderlineCold",
                                                     "htUnderlineHot"};
constexpr std::string_view kSortTypeIdents[] = {"stNone", "stData", "stText", "stBoth"};
constexpr std::string_view kViewStyleIdents[] = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};

constexpr std::array<std::string_view, TListView::kEventCount> kEventNames = {
    "OnAdvancedCustomDraw",
    "OnAdvancedCustomDrawItem",
    "OnAdvancedCustomDrawSubItem",
    "OnChange",
    "OnChanging",
    "OnClick",
    "OnColumnClick",
    "OnColumnDragged",
    "OnColumnRightClick",
    "OnCompare",
    "OnContextPopup",
    "OnCustomDraw",
    "OnCustomDrawItem",
    "OnCustomDrawSubItem",
    "OnData",
    "OnDataFind",
    "OnDataHint",
    "OnDataStateChange",
    "OnDblClick",
    "OnDeletion",
    "OnDrawItem",
    "OnEdited",
    "OnEditing",
    "OnEndDock",
    "OnEndDrag",
    "OnEnter",
    "OnExit",
    "OnGetImageIndex",
    "OnGetSubItemImage",
    "OnDragDrop",
    "OnDragOver",
    "OnInfoTip",
    "OnInsert",
    "OnKeyDown",
    "OnKeyPress",
    "OnKeyUp",
    "OnMouseDown",
    "OnMouseMove",
    "OnMouseUp",
    "OnResize",
    "OnSelectItem",
    "OnStartDock",
    "OnStartDrag"};

// The nested objects and the collection can only take an object of their own kind, whose
// content is then copied; a record can give only none or a component, which fail.
template <class T> T* OwnKind(TPersistent* value, std::string_view needed) {
    T* own = dynamic_cast<T*>(value);
    if (!own)
        RaiseAssignError(value, needed);
    return own;
}

TEntry ObjectEntry(std::string name, TPropertyType type, TPersistent* (*get)(C&),
                   void (*set)(C&, TPersistent*)) {
    return Object<C>(std::move(name), type, get, set);
}

TEntry ReferenceEntry(std::string name, TComponent* (C::*get)() const,
                      void (C::*set)(TComponent*)) {
    TEntry entry;
    entry.Info.Name = std::move(name);
    entry.Info.Type = TPropertyType::Component;
    entry.Info.GetObject = [get](TPersistent& object) -> TPersistent* {
        return (static_cast<C&>(object).*get)();
    };
    entry.Info.SetObject = [set](TPersistent& object, TPersistent* value) {
        auto* component = dynamic_cast<TComponent*>(value);
        if (value && !component)
            RaiseAssignError(value, "TComponent");
        (static_cast<C&>(object).*set)(component);
    };
    return entry;
}

bool IsFalse(bool value) {
    return !value;
}

TPropertyTable BuildTable(const TPropertyTable& control) {
    TPropertyTable t = control; // Name, Tag, Left, Top, Width, Height, Cursor, Hint
    t.push_back(Integer("HelpContext", &C::HelpContext, &C::SetHelpContext).Default(0));
    t.push_back(Enum("Align", kAlignIdents, &C::Align, &C::SetAlign).Default(0));
    t.push_back(Integer("AllocBy", &C::AllocBy, &C::SetAllocBy).Default(0));
    t.push_back(Set("Anchors", kAnchorIdents, &C::Anchors, &C::SetAnchors)
                    .Default(akLeft | akTop)
                    .StoredWhen([](TPersistent& o) { return static_cast<C&>(o).AnchorsStored(); }));
    t.push_back(Enum("BiDiMode", kBiDiModeIdents, &C::BiDiMode, &C::SetBiDiMode)
                    .StoredWhen([](TPersistent& o) {
                        return IsFalse(static_cast<C&>(o).ParentBiDiMode());
                    }));
    t.push_back(Enum("BorderStyle", kBorderStyleIdents, &C::BorderStyle, &C::SetBorderStyle)
                    .Default(static_cast<int>(TBorderStyle::bsSingle)));
    t.push_back(Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0));
    t.push_back(Boolean("Checkboxes", &C::Checkboxes, &C::SetCheckboxes).Default(0));
    t.push_back(
        Named("Color", kColorNames, &C::Color, &C::SetColor)
            .Default(clWindow)
            .StoredWhen([](TPersistent& o) { return IsFalse(static_cast<C&>(o).ParentColor()); }));
    t.push_back(ObjectEntry(
        "Columns", TPropertyType::Collection,
        [](C& list) -> TPersistent* { return &list.Columns(); },
        [](C& list, TPersistent* value) {
            list.Columns().Assign(*OwnKind<TListColumns>(value, "TListColumns"));
        }));
    t.push_back(Boolean("ColumnClick", &C::ColumnClick, &C::SetColumnClick).Default(1));
    t.push_back(ObjectEntry(
        "Constraints", TPropertyType::Object,
        [](C& list) -> TPersistent* { return &list.Constraints(); },
        [](C& list, TPersistent* value) {
            list.Constraints().Assign(*OwnKind<TSizeConstraints>(value, "TSizeConstraints"));
        }));
    t.push_back(Boolean("Ctl3D", &C::Ctl3D, &C::SetCtl3D).StoredWhen([](TPersistent& o) {
        return IsFalse(static_cast<C&>(o).ParentCtl3D());
    }));
    t.push_back(
        Named("DragCursor", kCursorNames, &C::DragCursor, &C::SetDragCursor).Default(crDrag));
    t.push_back(Enum("DragKind", kDragKindIdents, &C::DragKind, &C::SetDragKind).Default(0));
    t.push_back(Enum("DragMode", kDragModeIdents, &C::DragMode, &C::SetDragMode).Default(0));
    t.push_back(Boolean("Enabled", &C::Enabled, &C::SetEnabled).Default(1));
    t.push_back(
        ObjectEntry(
            "Font", TPropertyType::Object, [](C& list) -> TPersistent* { return &list.Font(); },
            [](C& list, TPersistent* value) {
                const TFont& font = *OwnKind<TFont>(value, "TFont");
                list.Font().SetData(font.Data(), true);
            })
            .StoredWhen([](TPersistent& o) { return IsFalse(static_cast<C&>(o).ParentFont()); }));
    t.push_back(Boolean("FlatScrollBars", &C::FlatScrollBars, &C::SetFlatScrollBars).Default(0));
    t.push_back(Boolean("FullDrag", &C::FullDrag, &C::SetFullDrag).Default(0));
    t.push_back(Boolean("GridLines", &C::GridLines, &C::SetGridLines).Default(0));
    t.push_back(Boolean("HideSelection", &C::HideSelection, &C::SetHideSelection).Default(1));
    t.push_back(Boolean("HotTrack", &C::HotTrack, &C::SetHotTrack).Default(0));
    t.push_back(
        Set("HotTrackStyles", kHotTrackStyleIdents, &C::HotTrackStyles, &C::SetHotTrackStyles)
            .Default(0));
    t.push_back(Integer("HoverTime", &C::HoverTime, &C::SetHoverTime).Default(-1));
    t.push_back(ObjectEntry(
        "IconOptions", TPropertyType::Object,
        [](C& list) -> TPersistent* { return &list.IconOptions(); },
        [](C& list, TPersistent* value) {
            list.IconOptions().Assign(*OwnKind<TIconOptions>(value, "TIconOptions"));
        }));
    t.push_back(
        ObjectEntry(
            "Items", TPropertyType::Object, [](C& list) -> TPersistent* { return &list.Items(); },
            [](C& list, TPersistent* value) {
                list.Items().Assign(*OwnKind<TListItems>(value, "TListItems"));
            })
            .StoredWhen([](TPersistent& o) { return IsFalse(static_cast<C&>(o).OwnerData()); }));
    t.push_back(ReferenceEntry("LargeImages", &C::LargeImages, &C::SetLargeImages));
    t.push_back(Boolean("MultiSelect", &C::MultiSelect, &C::SetMultiSelect).Default(0));
    t.push_back(Boolean("OwnerData", &C::OwnerData, &C::SetOwnerData).Default(0));
    t.push_back(Boolean("OwnerDraw", &C::OwnerDraw, &C::SetOwnerDraw).Default(0));
    t.push_back(Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(0));
    t.push_back(Boolean("RowSelect", &C::RowSelect, &C::SetRowSelect).Default(0));
    t.push_back(Boolean("ParentBiDiMode", &C::ParentBiDiMode, &C::SetParentBiDiMode).Default(1));
    t.push_back(Boolean("ParentColor", &C::ParentColor, &C::SetParentColor).Default(0));
    t.push_back(Boolean("ParentFont", &C::ParentFont, &C::SetParentFont).Default(1));
    t.push_back(Boolean("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint).Default(1));
    t.push_back(ReferenceEntry("PopupMenu", &C::PopupMenu, &C::SetPopupMenu));
    t.push_back(
        Boolean("ShowColumnHeaders", &C::ShowColumnHeaders, &C::SetShowColumnHeaders).Default(1));
    t.push_back(Boolean("ShowWorkAreas", &C::ShowWorkAreas, &C::SetShowWorkAreas).Default(0));
    t.push_back(Boolean("ShowHint", &C::ShowHint, &C::SetShowHint).StoredWhen([](TPersistent& o) {
        return IsFalse(static_cast<C&>(o).ParentShowHint());
    }));
    t.push_back(ReferenceEntry("SmallImages", &C::SmallImages, &C::SetSmallImages));
    t.push_back(Enum("SortType", kSortTypeIdents, &C::SortType, &C::SetSortType).Default(0));
    t.push_back(ReferenceEntry("StateImages", &C::StateImages, &C::SetStateImages));
    t.push_back(Integer("TabOrder", &C::TabOrder, &C::SetTabOrder).Default(-1));
    t.push_back(Boolean("TabStop", &C::TabStop, &C::SetTabStop).Default(1));
    t.push_back(Enum("ViewStyle", kViewStyleIdents, &C::ViewStyle, &C::SetViewStyle).Default(0));
    t.push_back(Boolean("Visible", &C::Visible, &C::SetVisible).Default(1));

    for (int position = 0; position < TListView::kEventCount; ++position) {
        TPropertyInfo event;
        event.Name = std::string(kEventNames[static_cast<std::size_t>(position)]);
        event.Type = TPropertyType::Event;
        event.GetEvent = [position](TPersistent& o) {
            return &static_cast<C&>(o).EventSlot(position);
        };
        t.push_back(std::move(event));
    }
    return t;
}
} // namespace

const TPropertyTable& TListView::PropertyTable() const {
    static const TPropertyTable table = BuildTable(TControl::PropertyTable());
    return table;
}
