#pragma once
// The Qt view of a TListView in report style: a QTreeView over a TListViewModel. The
// control holds the entries, the selection, the settings and each column's held width;
// only a user's finished divider drag or divider double-click changes a held width.
#include <QTreeView>

#include <set>
#include <vector>

class TListView;
class TListViewModel;

class TListViewWidget : public QTreeView {
    Q_OBJECT

public:
    explicit TListViewWidget(TListView& list, QWidget* parent = nullptr);
    ~TListViewWidget() override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyColumns();
    void ApplyColumnWidth(int index);
    void ApplySettings();
    void ApplySelection();
    void ViewSelectionChanged();
    void SectionResized(int index, int oldSize, int newSize);
    void SectionHandleDoubleClicked(int index);
    void SaveShownWidths();
    void RestoreShownWidths();

    TListView& m_list;
    TListViewModel* m_model;
    bool m_applying = false; // the view itself is resizing sections or selecting
    bool m_headerPressed = false;
    std::set<int> m_userResized; // sections the user is dragging
    std::vector<int> m_shownWidths;
};
