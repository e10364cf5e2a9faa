#include "app/TListViewWidget.h"

#include "app/Application.h"
#include "app/TListViewModel.h"
#include "components/TListView.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Stores an edited caption only when the user changed the editor's text, so that bytes
// a line edit cannot hold unchanged (NUL, line breaks) survive an edit left as it was.
class TCaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && !edit->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A palette in which the selection looks like any other row.
QPalette WithoutHighlight(QPalette palette) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    return palette;
}
} // namespace

TListViewWidget::TListViewWidget(TListView& list, QWidget* parent)
    : QTreeView(parent), m_list(list), m_model(new TListViewModel(list, this)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new TCaptionDelegate(this));
    setModel(m_model);

    QHeaderView* h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setMinimumSectionSize(0);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->viewport()->installEventFilter(this);

    m_model->ShownWidth = [this](int index) {
        return index >= 0 && index < header()->count() ? header()->sectionSize(index) : -1;
    };
    connect(h, &QHeaderView::sectionResized, this, &TListViewWidget::SectionResized);
    // Connected after the tree's own fit-to-contents, so the shown width is final here.
    connect(h, &QHeaderView::sectionHandleDoubleClicked, this,
            &TListViewWidget::SectionHandleDoubleClicked);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &TListViewWidget::SaveShownWidths);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        RestoreShownWidths();
        ApplySelection();
    });
    connect(m_model, &TListViewModel::ListColumnsChanged, this, &TListViewWidget::ApplyColumns);
    connect(m_model, &TListViewModel::ListColumnWidthChanged, this,
            &TListViewWidget::ApplyColumnWidth);
    connect(m_model, &TListViewModel::ListSettingsChanged, this, &TListViewWidget::ApplySettings);
    connect(m_model, &TListViewModel::ListSelectionChanged, this, &TListViewWidget::ApplySelection);
    // Rows removed by the control are not a user's deselection.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_applying = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_applying = false; });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TListViewWidget::ViewSelectionChanged);

    ApplyColumns();
    ApplySettings();
    ApplySelection();
}

TListViewWidget::~TListViewWidget() {
    // The model stops observing the control before the view goes.
    delete m_model;
}

void TListViewWidget::ApplyColumns() {
    for (int i = 0; i < m_list.ColumnCount(); ++i)
        ApplyColumnWidth(i);
}

void TListViewWidget::ApplyColumnWidth(int index) {
    if (index < 0 || index >= m_list.ColumnCount() || index >= header()->count())
        return;
    const int held = m_list.Column(index).HeldWidth();
    int shown = -1;
    if (held > 0)
        shown = held;
    else if (held == -1) // fit the contents
        shown = sizeHintForColumn(index);
    else if (held == -2) // fit the contents and the header text
        shown = std::max(sizeHintForColumn(index), header()->sectionSizeHint(index));
    // A held width of 0 leaves the width the view shows; the control asks for it later.
    if (shown < 0)
        return;
    m_applying = true;
    header()->resizeSection(index, shown);
    m_applying = false;
}

void TListViewWidget::SaveShownWidths() {
    m_shownWidths.clear();
    for (int i = 0; i < header()->count(); ++i)
        m_shownWidths.push_back(header()->sectionSize(i));
}

void TListViewWidget::RestoreShownWidths() {
    // A reset rebuilds the header with default widths; the columns keep what they showed.
    m_applying = true;
    for (int i = 0; i < header()->count() && i < static_cast<int>(m_shownWidths.size()); ++i)
        header()->resizeSection(i, m_shownWidths[static_cast<std::size_t>(i)]);
    m_applying = false;
    if (header()->count() != static_cast<int>(m_shownWidths.size()))
        ApplyColumns();
}

void TListViewWidget::ApplySettings() {
    setGeometry(m_list.Left(), m_list.Top(), m_list.Width(), m_list.Height());
    if (!m_list.Visible())
        hide();
    else if (parentWidget())
        show();
    setEnabled(m_list.Enabled());
    header()->setVisible(m_list.ShowColumnHeaders());
    // Only the report view exists here; the other view styles are shown as a report.
    setSelectionBehavior(m_list.RowSelect() ? SelectRows : SelectItems);
    setAllColumnsShowFocus(m_list.RowSelect());
    setEditTriggers(m_list.ReadOnly() ? NoEditTriggers : SelectedClicked);
    viewport()->update();
}

void TListViewWidget::ApplySelection() {
    const int selected = m_list.Selected();
    m_applying = true;
    if (selected < 0 || selected >= m_model->rowCount())
        selectionModel()->clear();
    else
        selectionModel()->setCurrentIndex(
            m_model->index(selected, 0),
            QItemSelectionModel::ClearAndSelect |
                (m_list.RowSelect() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    m_applying = false;
}

void TListViewWidget::ViewSelectionChanged() {
    if (m_applying)
        return;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    m_applying = true;
    m_list.SetSelected(rows.isEmpty() ? -1 : rows.first().row());
    m_applying = false;
}

void TListViewWidget::SectionResized(int index, int, int) {
    if (!m_applying && m_headerPressed)
        m_userResized.insert(index);
}

void TListViewWidget::SectionHandleDoubleClicked(int index) {
    m_userResized.erase(index);
    if (index < 0 || index >= m_list.ColumnCount())
        return;
    const int shown = header()->sectionSize(index);
    RunHandler([&] { m_list.Column(index).UserResized(shown); });
}

bool TListViewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_headerPressed = true;
            break;
        case QEvent::MouseButtonRelease: {
            // The drag is finished: the widths the user left become the held widths.
            m_headerPressed = false;
            const std::set<int> resized = std::move(m_userResized);
            m_userResized.clear();
            for (int index : resized)
                if (index < m_list.ColumnCount()) {
                    const int shown = header()->sectionSize(index);
                    RunHandler([&] { m_list.Column(index).UserResized(shown); });
                }
            break;
        }
        default:
            break;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void TListViewWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The selection stays while the list lacks the focus, but it is not drawn then.
    if (m_list.HideSelection() && !hasFocus()) {
        QStyleOptionViewItem plain = option;
        plain.palette = WithoutHighlight(option.palette);
        QTreeView::drawRow(painter, plain, index);
    } else {
        QTreeView::drawRow(painter, option, index);
    }
    if (m_list.GridLines()) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        for (int i = 0; i < header()->count(); ++i) {
            const int x = header()->sectionViewportPosition(i) + header()->sectionSize(i) - 1;
            painter->drawLine(x, r.top(), x, r.bottom());
        }
        painter->restore();
    }
}

void TListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    // The list's own double-click slot: a record can detach the command from it.
    if (event->button() == Qt::LeftButton)
        RunHandler([this] { m_list.DblClick(); });
}

void TListViewWidget::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void TListViewWidget::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}
