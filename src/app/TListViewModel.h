#pragma once
// The Qt item model over a TListView: it reads the control's own entries and columns
// (it keeps no copy) and, as the control's observer, turns its change reports into
// model signals. Column 0 is the caption, column k the sub-item k - 1.
#include "components/TListView.h"

#include <QAbstractTableModel>

#include <functional>

class TListViewModel : public QAbstractTableModel, public TListViewObserver {
    Q_OBJECT

public:
    explicit TListViewModel(TListView& list, QObject* parent = nullptr);
    ~TListViewModel() override;

    // Asked when the control needs the width a column shows (a held width of 0).
    std::function<int(int)> ShownWidth;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // TListViewObserver
    void ItemsAboutToReset() override;
    void ItemsReset() override;
    void ItemAboutToInsert(int index) override;
    void ItemInserted(int index) override;
    void ItemChanged(int index) override;
    void ItemAboutToRemove(int index) override;
    void ItemRemoved(int index) override;
    void SelectionChanged() override;
    void ColumnsChanged() override;
    void ColumnWidthChanged(int index) override;
    void SettingsChanged() override;
    int ShownColumnWidth(int index) override;

signals:
    void ListSelectionChanged();
    void ListColumnsChanged();
    void ListColumnWidthChanged(int index);
    void ListSettingsChanged();

private:
    // What a screen reader reads for a cell: its column's caption with the value.
    QString AccessibleCellText(const QModelIndex& index) const;

    TListView& m_list;
};
