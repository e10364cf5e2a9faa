#include "components/TListView.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/TextOrder.h"

#include "components/TPlainComponents.h"

#include <algorithm>

namespace {
[[noreturn]] void RaiseListIndex(int k) {
    throw EStringListError(FormatMessage(Msg::ListIndexError, k));
}
} // namespace

// ---- TListView ----

namespace {
constexpr int kDblClickPosition = 18; // OnDblClick's place among the events
}

// A new list is 250 by 150 pixels, as the control comes.
TListView::TListView(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 250, 150);
}
TListView::~TListView() = default;

TNotifyEvent& TListView::EventSlot(int position) {
    if (position == kDblClickPosition)
        return OnDblClick;
    return m_events[static_cast<std::size_t>(position)];
}

void TListView::SetLargeImages(TComponent* images) {
    if (images && !dynamic_cast<TCustomImageList*>(images))
        RaiseAssignError(images, "TCustomImageList");
    m_largeImages = images;
}

void TListView::SetSmallImages(TComponent* images) {
    if (images && !dynamic_cast<TCustomImageList*>(images))
        RaiseAssignError(images, "TCustomImageList");
    m_smallImages = images;
}

void TListView::SetStateImages(TComponent* images) {
    if (images && !dynamic_cast<TCustomImageList*>(images))
        RaiseAssignError(images, "TCustomImageList");
    m_stateImages = images;
}

const std::string& TListView::SubItem(int index, int k) const {
    const TListItem& item = Item(index);
    if (k < 0 || k >= static_cast<int>(item.SubItems.size()))
        RaiseListIndex(k);
    return item.SubItems[static_cast<std::size_t>(k)];
}

int TListView::AppendItem() {
    int index = ItemCount();
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemAboutToInsert(index);
    m_items.emplace_back();
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemInserted(index);
    return index;
}

int TListView::AppendItem(TListItem item) {
    int index = ItemCount();
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemAboutToInsert(index);
    m_items.push_back(std::move(item));
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemInserted(index);
    return index;
}

void TListView::SetCaption(int index, std::string caption) {
    m_items[static_cast<std::size_t>(index)].Caption = std::move(caption);
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemChanged(index);
}

void TListView::AddSubItem(int index, std::string text, std::int32_t imageIndex) {
    TListItem& item = m_items[static_cast<std::size_t>(index)];
    item.SubItems.push_back(std::move(text));
    item.SubItemImages.push_back(imageIndex);
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemChanged(index);
}

void TListView::SetSubItem(int index, int k, std::string text) {
    TListItem& item = m_items[static_cast<std::size_t>(index)];
    if (k < 0 || k >= static_cast<int>(item.SubItems.size()))
        RaiseListIndex(k);
    item.SubItems[static_cast<std::size_t>(k)] = std::move(text);
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemChanged(index);
}

void TListView::SetItemNumbers(int index, std::int32_t imageIndex, std::int32_t stateIndex,
                               std::int32_t overlayIndex, std::int32_t data) {
    TListItem& item = m_items[static_cast<std::size_t>(index)];
    item.ImageIndex = imageIndex;
    item.StateIndex = stateIndex;
    item.OverlayIndex = overlayIndex;
    item.Data = data;
}

void TListView::SetSubItemImage(int index, int k, std::int32_t imageIndex) {
    TListItem& item = m_items[static_cast<std::size_t>(index)];
    if (k < 0 || k >= static_cast<int>(item.SubItemImages.size()))
        RaiseListIndex(k);
    item.SubItemImages[static_cast<std::size_t>(k)] = imageIndex;
}

void TListView::DeleteItem(int index) {
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemAboutToRemove(index);
    m_items.erase(m_items.begin() + index);
    m_selected = -1;
    if (m_observer && m_itemsUpdate == 0) {
        m_observer->ItemRemoved(index);
        m_observer->SelectionChanged();
    }
}

void TListView::ClearItems() {
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemsAboutToReset();
    m_items.clear();
    m_items.shrink_to_fit();
    m_selected = -1;
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemsReset();
}

void TListView::SortItems() {
    const bool byText = m_sortType == TSortType::stText || m_sortType == TSortType::stBoth;
    const bool byData = m_sortType == TSortType::stData || m_sortType == TSortType::stBoth;
    if (!byText && !byData)
        return;
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemsAboutToReset();
    std::stable_sort(m_items.begin(), m_items.end(), [&](const TListItem& a, const TListItem& b) {
        if (byText) {
            if (int order = CompareTextWin1252(a.Caption, b.Caption))
                return order < 0;
        }
        return byData && a.Data < b.Data;
    });
    m_selected = -1;
    if (m_observer && m_itemsUpdate == 0)
        m_observer->ItemsReset();
}

void TListView::BeginItemsUpdate() {
    if (m_itemsUpdate++ == 0 && m_observer)
        m_observer->ItemsAboutToReset();
}

void TListView::EndItemsUpdate() {
    if (--m_itemsUpdate == 0) {
        if (m_selected >= ItemCount())
            m_selected = -1;
        if (m_observer)
            m_observer->ItemsReset();
    }
}

void TListView::SetSelected(int index) {
    if (index < -1 || index >= ItemCount())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    if (m_observer)
        m_observer->SelectionChanged();
}

TListColumn& TListView::AddColumn() {
    m_columns.push_back(std::make_unique<TListColumn>(this));
    NotifyColumnsChanged();
    return *m_columns.back();
}

void TListView::ClearColumns() {
    m_columns.clear();
    NotifyColumnsChanged();
}

void TListView::BeginColumnsUpdate() {
    ++m_columnsUpdate;
}

void TListView::EndColumnsUpdate() {
    if (--m_columnsUpdate == 0 && m_columnsDirty) {
        m_columnsDirty = false;
        if (m_observer)
            m_observer->ColumnsChanged();
    }
}

void TListView::NotifyColumnsChanged() {
    if (m_columnsUpdate > 0) {
        m_columnsDirty = true;
        return;
    }
    if (m_observer)
        m_observer->ColumnsChanged();
}

void TListView::NotifyColumnWidthChanged(int index) {
    if (m_columnsUpdate > 0) {
        m_columnsDirty = true;
        return;
    }
    if (m_observer)
        m_observer->ColumnWidthChanged(index);
}

void TListView::NotifySettingsChanged() {
    if (m_observer)
        m_observer->SettingsChanged();
}

#define WK_LISTVIEW_SETTER(Setter, member, Type)                                                   \
    void TListView::Setter(Type value) {                                                           \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        NotifySettingsChanged();                                                                   \
    }
WK_LISTVIEW_SETTER(SetRowSelect, m_rowSelect, bool)
WK_LISTVIEW_SETTER(SetReadOnly, m_readOnly, bool)
WK_LISTVIEW_SETTER(SetShowColumnHeaders, m_showColumnHeaders, bool)
WK_LISTVIEW_SETTER(SetGridLines, m_gridLines, bool)
WK_LISTVIEW_SETTER(SetHideSelection, m_hideSelection, bool)
WK_LISTVIEW_SETTER(SetViewStyle, m_viewStyle, TViewStyle)
#undef WK_LISTVIEW_SETTER
