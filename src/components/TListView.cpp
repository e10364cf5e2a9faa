#include "components/TListView.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"

#include <algorithm>

namespace {
[[noreturn]] void RaiseListIndex(int k) {
    throw EStringListError(FormatMessage(Msg::ListIndexError, k));
}
} // namespace

// ---- TListColumn ----

int TListColumn::Index() const {
    for (int i = 0; i < m_owner->ColumnCount(); ++i)
        if (&m_owner->Column(i) == this)
            return i;
    return -1;
}

void TListColumn::Changed() { m_owner->NotifyColumnsChanged(); }

void TListColumn::SetCaption(std::string caption) {
    m_caption = std::move(caption);
    Changed();
}

void TListColumn::SetAlignment(TAlignment alignment) {
    if (Index() == 0)
        return;
    m_alignment = alignment;
    Changed();
}

void TListColumn::SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    Changed();
}

void TListColumn::SetImageIndex(std::int32_t index) {
    m_imageIndex = index;
    Changed();
}

void TListColumn::SetMinWidth(std::int32_t width) {
    m_minWidth = width;
    Changed();
}

void TListColumn::SetMaxWidth(std::int32_t width) {
    m_maxWidth = width;
    Changed();
}

std::int32_t TListColumn::Width() {
    if (m_width == 0 && m_owner->Observer()) {
        int shown = m_owner->Observer()->ShownColumnWidth(Index());
        if (shown >= 0)
            m_width = shown;
    }
    return m_width;
}

void TListColumn::SetWidth(std::int32_t width) {
    if (width == m_width)
        return;
    if (width >= 0 && width < m_minWidth)
        width = m_minWidth;
    else if (m_maxWidth > 0 && width > m_maxWidth)
        width = m_maxWidth;
    m_width = width;
    m_owner->NotifyColumnWidthChanged(Index());
}

void TListColumn::UserResized(std::int32_t width) {
    if (width <= m_minWidth)
        width = m_minWidth;
    else if (m_maxWidth > 0 && width >= m_maxWidth)
        width = m_maxWidth;
    m_width = width;
    m_owner->NotifyColumnWidthChanged(Index());
}

// ---- TListView ----

TListView::TListView() = default;
TListView::~TListView() = default;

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

void TListView::BeginColumnsUpdate() { ++m_columnsUpdate; }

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

void TListView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                          std::int32_t height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    NotifySettingsChanged();
}

#define WK_LISTVIEW_SETTER(Setter, member, Type)                                                  \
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
WK_LISTVIEW_SETTER(SetVisible, m_visible, bool)
WK_LISTVIEW_SETTER(SetEnabled, m_enabled, bool)
WK_LISTVIEW_SETTER(SetViewStyle, m_viewStyle, TViewStyle)
#undef WK_LISTVIEW_SETTER
