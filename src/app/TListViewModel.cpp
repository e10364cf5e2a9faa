#include "app/TListViewModel.h"

#include "app/QtText.h"

namespace {
Qt::Alignment ToQtAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
} // namespace

TListViewModel::TListViewModel(TListView& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list) {
    m_list.SetObserver(this);
}

TListViewModel::~TListViewModel() {
    if (m_list.Observer() == this)
        m_list.SetObserver(nullptr);
}

int TListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.ItemCount();
}

int TListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.ColumnCount();
}

QVariant TListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.ItemCount() ||
        index.column() >= m_list.ColumnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // A missing sub-item shows an empty cell; there is no column for a seventh.
        const TItemView item = m_list.ItemView(index.row());
        return index.column() <= item.SubItemCount() ? ToQString(item.Text(index.column()))
                                                     : QString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(m_list.Column(index.column()).Alignment()));
    case Qt::AccessibleTextRole:
        return AccessibleCellText(index);
    default:
        return {};
    }
}

QString TListViewModel::AccessibleCellText(const QModelIndex& index) const {
    // A screen reader reads a cell on its own, so it says which column the value is in
    // ("Preis: 8"); an empty cell is not skipped but read as empty.
    const QString value = data(index, Qt::DisplayRole).toString();
    const QString shown = value.trimmed().isEmpty() ? QStringLiteral("leer") : value;
    const QString column = ToQString(m_list.Column(index.column()).Caption());
    return column.trimmed().isEmpty() ? shown : column + QStringLiteral(": ") + shown;
}

QVariant TListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_list.ColumnCount())
        return {};
    if (role == Qt::DisplayRole)
        return ToQString(m_list.Column(section).Caption());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQtAlignment(m_list.Column(section).Alignment()));
    return {};
}

Qt::ItemFlags TListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && !m_list.ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 ||
        index.row() >= m_list.ItemCount() || m_list.ReadOnly())
        return false;
    m_list.SetCaption(index.row(), FromQString(value.toString()));
    return true;
}

void TListViewModel::ItemsAboutToReset() {
    beginResetModel();
}
void TListViewModel::ItemsReset() {
    endResetModel();
}
void TListViewModel::ItemAboutToInsert(int index) {
    beginInsertRows({}, index, index);
}
void TListViewModel::ItemInserted(int) {
    endInsertRows();
}
void TListViewModel::ItemAboutToRemove(int index) {
    beginRemoveRows({}, index, index);
}
void TListViewModel::ItemRemoved(int) {
    endRemoveRows();
}

void TListViewModel::ItemChanged(int index) {
    if (m_list.ColumnCount() > 0)
        emit dataChanged(this->index(index, 0), this->index(index, m_list.ColumnCount() - 1));
}

void TListViewModel::SelectionChanged() {
    emit ListSelectionChanged();
}

void TListViewModel::ColumnsChanged() {
    // The control reports a change of its columns after the fact; the view rebuilds them.
    beginResetModel();
    endResetModel();
    emit ListColumnsChanged();
}

void TListViewModel::ColumnWidthChanged(int index) {
    emit ListColumnWidthChanged(index);
}
void TListViewModel::SettingsChanged() {
    emit ListSettingsChanged();
}

int TListViewModel::ShownColumnWidth(int index) {
    return ShownWidth ? ShownWidth(index) : -1;
}
