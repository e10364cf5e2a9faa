#pragma once
// The report list of gifts. Its entries, columns and settings live here, in the control
// itself: there is no other store of gifts. The Qt layer shows it through an observer.
#include "persist/TNotifyEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TListView;

// One entry (row): caption, sub-item texts (Windows-1252) and the numbers only the file keeps.
struct TListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    std::vector<std::int32_t> SubItemImages; // one per sub-item, -1 for a new one
    std::int32_t ImageIndex = 0;
    std::int32_t StateIndex = -1;
    std::int32_t OverlayIndex = -1;
    std::int32_t Data = 0;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// Told of every change, so that a view can follow. "AboutTo" calls come before the
// entries change, the others after.
class TListViewObserver {
public:
    virtual ~TListViewObserver() = default;
    virtual void ItemsAboutToReset() {}
    virtual void ItemsReset() {}
    virtual void ItemAboutToInsert(int /*index*/) {}
    virtual void ItemInserted(int /*index*/) {}
    virtual void ItemChanged(int /*index*/) {}
    virtual void ItemAboutToRemove(int /*index*/) {}
    virtual void ItemRemoved(int /*index*/) {}
    virtual void SelectionChanged() {}
    virtual void ColumnsChanged() {}
    virtual void ColumnWidthChanged(int /*index*/) {}
    virtual void SettingsChanged() {}
    // The width the view shows for a column, or -1 when it cannot tell.
    virtual int ShownColumnWidth(int /*index*/) { return -1; }
};

// One column. It holds its own width: the design's, a record's or the user's.
class TListColumn {
public:
    explicit TListColumn(TListView* owner) : m_owner(owner) {}

    int Index() const;
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment); // no effect on the first column
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    std::int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(std::int32_t index);
    std::int32_t MinWidth() const { return m_minWidth; }
    void SetMinWidth(std::int32_t width);
    std::int32_t MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(std::int32_t width);
    std::int32_t Tag() const { return m_tag; }
    void SetTag(std::int32_t tag) { m_tag = tag; }

    // The held width; a held width of 0 is taken from the view when it can tell.
    std::int32_t Width();
    std::int32_t HeldWidth() const { return m_width; }
    // Equal: nothing; 0 up to below MinWidth: MinWidth; above a positive MaxWidth:
    // MaxWidth; negative values (the automatic width codes -1 and -2) unchanged.
    void SetWidth(std::int32_t width);
    // A finished drag of the header divider by the user.
    void UserResized(std::int32_t width);

private:
    void Changed();

    TListView* m_owner;
    std::string m_caption;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_autoSize = false;
    std::int32_t m_imageIndex = -1;
    std::int32_t m_minWidth = 0;
    std::int32_t m_maxWidth = 0;
    std::int32_t m_tag = 0;
    std::int32_t m_width = 50;
};

class TListView {
public:
    TListView();
    virtual ~TListView();
    TListView(const TListView&) = delete;
    TListView& operator=(const TListView&) = delete;

    void SetObserver(TListViewObserver* observer) { m_observer = observer; }
    TListViewObserver* Observer() const { return m_observer; }

    // ---- entries ----
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const TListItem& Item(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    // Sub-item k of an entry; EStringListError "Der Index der Liste überschreitet das
    // Maximum (%d)" with k when the entry has no such sub-item.
    const std::string& SubItem(int index, int k) const;
    // Appends an empty entry (image index 0, state and overlay -1, data 0); returns its index.
    int AppendItem();
    void SetCaption(int index, std::string caption);
    void AddSubItem(int index, std::string text, std::int32_t imageIndex = -1);
    // Replaces sub-item k; EStringListError when the entry has no sub-item k.
    void SetSubItem(int index, int k, std::string text);
    void SetItemNumbers(int index, std::int32_t imageIndex, std::int32_t stateIndex,
                        std::int32_t overlayIndex, std::int32_t data);
    void SetSubItemImage(int index, int k, std::int32_t imageIndex);
    void DeleteItem(int index); // afterwards no entry is selected
    void ClearItems();
    // Many changes at once: the observer hears one reset at the end instead of each change.
    void BeginItemsUpdate();
    void EndItemsUpdate();

    // ---- selection: at most one entry ----
    int Selected() const { return m_selected; } // -1 when none
    void SetSelected(int index);

    // ---- columns ----
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TListColumn& Column(int index) { return *m_columns[static_cast<std::size_t>(index)]; }
    const TListColumn& Column(int index) const { return *m_columns[static_cast<std::size_t>(index)]; }
    TListColumn& AddColumn(); // with the defaults: width 50, no caption, left, image -1
    void ClearColumns();
    void BeginColumnsUpdate();
    void EndColumnsUpdate(); // the view shows its columns anew

    // ---- settings that the view shows ----
    std::int32_t Left() const { return m_left; }
    std::int32_t Top() const { return m_top; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool ShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    bool GridLines() const { return m_gridLines; }
    void SetGridLines(bool value);
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle value);

    // ---- events ----
    TNotifyEvent OnDblClick;
    // The view calls this after a double-click has selected the entry under the mouse.
    void DblClick() const { OnDblClick(); }

    void NotifySettingsChanged();
    void NotifyColumnWidthChanged(int index);

private:
    friend class TListColumn;
    void NotifyColumnsChanged();

    TListViewObserver* m_observer = nullptr;
    std::vector<TListItem> m_items;
    std::vector<std::unique_ptr<TListColumn>> m_columns;
    int m_selected = -1;
    int m_itemsUpdate = 0;
    int m_columnsUpdate = 0;
    bool m_columnsDirty = false;

    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 250;
    std::int32_t m_height = 150;
    bool m_rowSelect = false;
    bool m_readOnly = false;
    bool m_showColumnHeaders = true;
    bool m_gridLines = false;
    bool m_hideSelection = true;
    bool m_visible = true;
    bool m_enabled = true;
    TViewStyle m_viewStyle = TViewStyle::vsIcon;
};
