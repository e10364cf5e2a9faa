// The Qt view of the list control: columns and held widths, cells, selection both ways,
// in-place editing of the name, the double-click slot and the settings it follows.
#include "app/TListViewWidget.h"
#include "app/TListViewModel.h"
#include "base/Failures.h"
#include "components/Form1Tree.h"
#include "support/BoxAnswerer.h"
#include "support/ListEntries.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A window holding the list's view and a button that can take the focus from it.
struct TFixture {
    // Tree is declared before Window and View, so the list exists when the view is built on it;
    // members are destroyed in reverse order, so Window deletes View and Button while Tree still
    // lives.
    TFixture()
        : View(new TListViewWidget(Tree.ListView1, &Window)),
          Button(new QPushButton("x", &Window)) {
        Tree.ListView1.SetBounds(0, 0, 564, 209);
        Button->setGeometry(0, 220, 80, 25);
        Window.resize(600, 260);
        // The three rows differ in shape: the second has only one sub-item and the third has
        // seven, more than the six columns can show.
        AppendRow(Tree.ListView1, {"Buch", "Anna", "Ja", "Laden", "rot", "12"});
        AppendRow(Tree.ListView1, {"Ball", "Ben"});
        AppendRow(Tree.ListView1, {"Kreisel", "Cora", "Nein", "a", "b", "1", "sechs", "sieben"});
    }
    // Clicks, key presses and focus changes need an active window, so every test that drives the
    // mouse or keyboard verifies this result first.
    bool Show() {
        Window.show();
        QApplication::setActiveWindow(&Window);
        return QTest::qWaitForWindowActive(&Window);
    }
    // Reads what the view's model shows rather than the list, so the checks see the view's side.
    QString Cell(int row, int column) const {
        return View->model()->index(row, column).data().toString();
    }
    QPoint CellCentre(int row, int column) const {
        return View->visualRect(View->model()->index(row, column)).center();
    }

    TForm1Tree Tree;
    QWidget Window;
    TListViewWidget* View;
    QPushButton* Button;
};
} // namespace

class TListViewWidgetTest : public QObject {
    Q_OBJECT

private slots:
    // No shown window is needed: columns, widths and cells come from the header and model as soon
    // as the view is built.
    void ColumnsAndCells() {
        TFixture f;
        QHeaderView* header = f.View->header();
        QCOMPARE(header->count(), 6);
        QVERIFY(!header->stretchLastSection());
        const QStringList captions = {"Geschenk",      QString::fromUtf8("Für wen"),
                                      "Schon besorgt", "Zu besorgen wo",
                                      "Info",          "Preis"};
        const QList<int> widths = {130, 90, 90, 100, 100, 50};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(f.View->model()->headerData(i, Qt::Horizontal).toString(), captions[i]);
            QCOMPARE(header->sectionSize(i), widths[i]);
        }
        // The view takes the bounds the fixture gave the list.
        QCOMPARE(f.View->geometry(), QRect(0, 0, 564, 209));
        QCOMPARE(f.Cell(0, 0), QStringLiteral("Buch"));
        QCOMPARE(f.Cell(0, 5), QStringLiteral("12"));
        QCOMPARE(f.Cell(1, 1), QStringLiteral("Ben"));
        QCOMPARE(f.Cell(1, 2), QString()); // missing sub-items show empty cells
        QCOMPARE(f.Cell(2, 5), QStringLiteral("1"));
        QCOMPARE(f.View->model()->columnCount(), 6); // the sixth and seventh are not shown
    }

    void SelectionFollowsBothWays() {
        TFixture f;
        QVERIFY(f.Show());
        TListView& list = f.Tree.ListView1;
        list.SetSelected(2);
        QCOMPARE(f.View->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.View->selectionModel()->selectedRows().first().row(), 2);
        // A click on any column of row 1 moves the list's selection there, and the view still
        // holds exactly one selected row.
        QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(1, 3));
        QCOMPARE(list.Selected(), 1);
        QCOMPARE(f.View->selectionModel()->selectedRows().first().row(), 1);
        // Deleting row 0 while row 1 is selected leaves nothing selected, rather than moving the
        // selection to the shifted row.
        list.DeleteItem(0);
        QCOMPARE(list.Selected(), -1);
        QVERIFY(f.View->selectionModel()->selectedIndexes().isEmpty());
        // Selecting first makes ClearItems also prove that a selection the view shows is dropped.
        list.SetSelected(0);
        list.ClearItems();
        QCOMPARE(f.View->model()->rowCount(), 0);
        QVERIFY(f.View->selectionModel()->selectedIndexes().isEmpty());
    }

    void HeaderClickSortsNothing() {
        TFixture f;
        QVERIFY(f.Show());
        QHeaderView* header = f.View->header();
        // Clicks 40 pixels into the 130-wide first section, well away from its divider, so the
        // click is not taken as a resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 40, header->height() / 2));
        QCOMPARE(f.Cell(0, 0), QStringLiteral("Buch"));
        QCOMPARE(f.Cell(1, 0), QStringLiteral("Ball"));
        QCOMPARE(f.Tree.ListView1.Item(0).Caption, std::string("Buch"));
    }

    // Each row types a name and ends the edit; key 0 stands for moving the focus away instead of
    // pressing a key, and caption holds the bytes the list must keep afterwards.
    void InPlaceEdit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("caption");
        QTest::newRow("enter stores") << "Roman" << int(Qt::Key_Return) << QByteArray("Roman");
        QTest::newRow("enter stores empty") << "" << int(Qt::Key_Return) << QByteArray("");
        QTest::newRow("escape keeps") << "Roman" << int(Qt::Key_Escape) << QByteArray("Buch");
        QTest::newRow("clicking elsewhere stores") << "Puzzle" << 0 << QByteArray("Puzzle");
        // The list stores one byte per character, so a character outside Windows-1252 is stored as
        // "?".
        QTest::newRow("umlaut typed")
            << QString::fromUtf8("Bär") << int(Qt::Key_Return) << QByteArray("B\xE4r");
        QTest::newRow("not in Windows-1252")
            << QString::fromUtf8("Ω") << int(Qt::Key_Return) << QByteArray("?");
    }
    void InPlaceEdit() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QByteArray, caption);
        TFixture f;
        QVERIFY(f.Show());
        f.View->setFocus();
        // A click selects; one more click on the name of the selected entry edits it.
        QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(0, 0));
        QCOMPARE(f.Tree.ListView1.Selected(), 0);
        // Waiting past the double-click interval keeps the second click from counting as a
        // double-click, which would run the list's double-click slot instead of starting the edit.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(0, 0));
        QLineEdit* editor = nullptr;
        // The editor opens after the click returns, so this polls until a visible QLineEdit child
        // exists, keeping it in editor for the steps below.
        QTRY_VERIFY((editor = f.View->findChild<QLineEdit*>()) && editor->isVisible());
        editor->selectAll();
        // Emptying the editor first makes the typed text replace the old name rather than join it.
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->insert(typed); // as typed: keyClicks takes Latin-1 only
        if (key)
            QTest::keyClick(editor, Qt::Key(key));
        else
            f.Button->setFocus();
        QTRY_COMPARE(f.Tree.ListView1.Item(0).Caption, caption.toStdString());
        // Only the caption changes; row 0's ForWhom sub-item keeps the fixture's value.
        QCOMPARE(GiftField(f.Tree.ListView1, 0, TGiftField::ForWhom), std::string("Anna"));
    }

    void UnchangedEditKeepsControlBytes() {
        TFixture f;
        // The length constructor keeps the embedded NUL, where the char pointer constructor would
        // stop, so all six bytes reach the caption.
        const std::string odd("A\0B\nC\x81", 6);
        f.Tree.ListView1.SetCaption(0, odd);
        QVERIFY(f.Show());
        f.View->setFocus();
        f.View->edit(f.View->model()->index(0, 0));
        QLineEdit* editor = f.View->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Return with the text unchanged must store nothing new, so the caption still matches byte
        // for byte after a short wait for any commit.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(30);
        QCOMPARE(f.Tree.ListView1.Item(0).Caption, odd);
    }

    void ReadOnlyListOpensNoEditor() {
        TFixture f;
        f.Tree.ListView1.SetReadOnly(true);
        QVERIFY(f.Show());
        f.Tree.ListView1.SetSelected(0);
        // Even an explicit edit request on a selected entry opens no editor.
        f.View->edit(f.View->model()->index(0, 0));
        QTest::qWait(20);
        QVERIFY(!f.View->findChild<QLineEdit*>());
        QCOMPARE(f.View->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void FinishedDragSetsHeldWidth_data() {
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("dragBy");
        QTest::addColumn<int>("held");
        // Column 0 starts at 130: dragging by 40 holds 170 and by -30 holds 100; a MinWidth of 120
        // raises 100 to 120 and a MaxWidth of 150 lowers 170 to 150, while 0 sets no limit.
        QTest::newRow("wider") << 0 << 0 << 40 << 170;
        QTest::newRow("narrower") << 0 << 0 << -30 << 100;
        QTest::newRow("raised to MinWidth") << 120 << 0 << -30 << 120;
        QTest::newRow("lowered to MaxWidth") << 0 << 150 << 40 << 150;
    }
    void FinishedDragSetsHeldWidth() {
        QFETCH(int, minWidth);
        QFETCH(int, maxWidth);
        QFETCH(int, dragBy);
        QFETCH(int, held);
        TFixture f;
        TListColumn& column = f.Tree.ListView1.Column(0);
        column.SetMinWidth(minWidth);
        column.SetMaxWidth(maxWidth);
        QVERIFY(f.Show());
        QHeaderView* header = f.View->header();
        const int y = header->height() / 2;
        // Pixel 129 is the last one of the 130-wide first section, where its resize handle lies.
        const QPoint divider(header->sectionViewportPosition(0) + 129, y);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, divider);
        QTest::mouseMove(header->viewport(), divider + QPoint(dragBy / 2, 0));
        QTest::mouseMove(header->viewport(), divider + QPoint(dragBy, 0));
        QCOMPARE(column.HeldWidth(), 130); // not before the drag is finished
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, divider + QPoint(dragBy, 0));
        QCOMPARE(column.HeldWidth(), held);
        // The section is set to the held width too, so a clamped width is also what the view
        // shows.
        QCOMPARE(header->sectionSize(0), held);
        // Only the dragged column changes; column 1 keeps its 90.
        QCOMPARE(f.Tree.ListView1.Column(1).HeldWidth(), 90);
    }

    void OtherResizesLeaveHeldWidths() {
        TFixture f;
        QVERIFY(f.Show());
        // Resizing by code, by the view's size and to contents, then appending and an update pair,
        // must all leave the held widths at their starting values.
        f.View->header()->resizeSection(0, 200);
        f.View->resize(1200, 600); // as when the window is maximized
        f.View->resizeColumnToContents(3);
        f.Tree.ListView1.AppendItem();
        f.Tree.ListView1.BeginItemsUpdate();
        f.Tree.ListView1.EndItemsUpdate();
        const QList<int> widths = {130, 90, 90, 100, 100, 50};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.Tree.ListView1.Column(i).HeldWidth(), widths[i]);
        QCOMPARE(f.View->header()->sectionSize(0), 200); // a reset keeps what is shown
    }

    void DividerDoubleClickHoldsShownWidth() {
        TFixture f;
        QVERIFY(f.Show());
        QHeaderView* header = f.View->header();
        // Pixel 89 is the divider of the 90-wide third section; a double-click there sizes the
        // section to its contents.
        const QPoint divider(header->sectionViewportPosition(2) + 89, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
        const int shown = header->sectionSize(2);
        // The new size must differ from 90, or the test could not tell the held width from the old
        // one.
        QVERIFY(shown != 90);
        QCOMPARE(f.Tree.ListView1.Column(2).HeldWidth(), shown);
    }

    void AutomaticAndZeroWidths() {
        TFixture f;
        TListView& list = f.Tree.ListView1;
        // -2 is held as given, while the view sizes the section to at least its size hint.
        list.Column(5).SetWidth(-2);
        QCOMPARE(list.Column(5).HeldWidth(), -2);
        QVERIFY(f.View->header()->sectionSize(5) >= f.View->header()->sectionSizeHint(5));
        // -1 is also held as given; the shown width is positive and narrower than the 90 column 1
        // had.
        list.Column(1).SetWidth(-1);
        QCOMPARE(list.Column(1).HeldWidth(), -1);
        QVERIFY(f.View->header()->sectionSize(1) > 0 && f.View->header()->sectionSize(1) < 90);
        f.View->header()->resizeSection(4, 77);
        // With 77 shown, SetWidth(0) leaves the section as it is; Width() then reads 77 from the
        // view and holds it.
        list.Column(4).SetWidth(0);
        QCOMPARE(f.View->header()->sectionSize(4), 77);
        QCOMPARE(list.Column(4).Width(), 77); // asked from the view, then held
        QCOMPARE(list.Column(4).HeldWidth(), 77);
    }

    // Paging and the end of a long list as in a list: PageUp goes up by the rows the view
    // shows, counting a partly shown row, PageDown down by the rows shown whole; scrolled
    // to the end, the top row is whole and room is left below the last row.
    void PagingAndTheEndAsAList() {
        TFixture f;
        TListView& list = f.Tree.ListView1;
        // Rows 3 to 59 join the fixture's three, giving 60 rows, the last at index 59.
        for (int i = 3; i < 60; ++i)
            AppendRow(list, {QStringLiteral("Geschenk %1").arg(i)});
        QVERIFY(f.Show());
        f.View->setFocus();
        const int height = f.View->rowHeight(0);
        // A view that shows a part of a row at its bottom.
        for (int extra = 1; f.View->viewport()->height() % height == 0; ++extra)
            list.SetBounds(0, 0, 564, 209 + extra);
        // With 8 rows shown whole, say, PageDown from 30 reaches 38 and PageUp from 30 reaches 21,
        // the extra one being the part row.
        const int shown = f.View->viewport()->height() / height; // rows shown whole

        const auto pageFrom = [&](int row, Qt::Key key) {
            list.SetSelected(row);
            f.View->scrollTo(f.View->model()->index(row, 0), QAbstractItemView::PositionAtTop);
            QTest::keyClick(f.View, key);
            return list.Selected();
        };
        QCOMPARE(pageFrom(30, Qt::Key_PageDown), 30 + shown);
        QCOMPARE(pageFrom(30, Qt::Key_PageUp), 30 - shown - 1);
        // Paging past either end stops on the last or the first row.
        QCOMPARE(pageFrom(55, Qt::Key_PageDown), 59);
        QCOMPARE(pageFrom(5, Qt::Key_PageUp), 0);

        QTest::keyClick(f.View, Qt::Key_End);
        QCOMPARE(list.Selected(), 59);
        // The row at the top edge after End is row 60 - shown, starting at y 0.
        const QModelIndex top = f.View->indexAt(QPoint(1, 0));
        QCOMPARE(top.row(), 60 - shown);
        QCOMPARE(f.View->visualRect(top).top(), 0);
        QVERIFY(f.View->visualRect(f.View->model()->index(59, 0)).bottom() <
                f.View->viewport()->height() - 1);
    }

    void SelectionNotDrawnWithoutFocus() {
        TFixture f;
        QVERIFY(f.Show());
        f.Tree.ListView1.SetSelected(0);
        // A point inside the Info cell of the selected row; its colour shows whether the selection
        // is drawn.
        const QPoint probe = f.CellCentre(0, 4) + QPoint(-30, 0);
        auto pixel = [&] { return f.View->viewport()->grab().toImage().pixelColor(probe); };
        const QColor base = f.View->palette().color(QPalette::Base);
        f.View->setFocus();
        QTRY_VERIFY(f.View->hasFocus());
        QVERIFY(pixel() != base);
        f.Button->setFocus();
        QTRY_VERIFY(!f.View->hasFocus());
        QCOMPARE(pixel(), base);
        QCOMPARE(f.Tree.ListView1.Selected(), 0); // the selection stays
        // Turning hiding off draws the selection again even without focus.
        f.Tree.ListView1.SetHideSelection(false);
        QVERIFY(pixel() != base);
    }

    void DoubleClickRunsTheListsSlot() {
        TFixture f;
        QVERIFY(f.Show());
        int runs = 0;
        // Starts at -2, so a run that found no selection (-1) would differ from the expected 1 as
        // well.
        int selectedAtRun = -2;
        f.Tree.ListView1DblClick = [&] {
            ++runs;
            selectedAtRun = f.Tree.ListView1.Selected();
        };
        QTest::mouseDClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(1, 2));
        QCOMPARE(runs, 1);
        // The double-click selects row 1 before the slot runs.
        QCOMPARE(selectedAtRun, 1);
        f.Tree.ListView1.OnDblClick.Handler = nullptr; // detached, as a record may do
        QTest::mouseDClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(1, 2));
        QCOMPARE(runs, 1);
    }

    void FailingDoubleClickShowsErrorBox() {
        TFixture f;
        QVERIFY(f.Show());
        // The slot throws; the exception must not escape the event handling but appear as a
        // message box with its text.
        f.Tree.ListView1DblClick = [] { throw EStringListError("Der Index (0)"); };
        // The answerer clicks Ok, so the modal box does not block the test.
        TBoxAnswerer answerer({QMessageBox::Ok});
        QTest::mouseDClick(f.View->viewport(), Qt::LeftButton, {}, f.CellCentre(0, 0));
        QCOMPARE(answerer.Seen.size(), 1u);
        QCOMPARE(answerer.Seen[0].Text, QStringLiteral("Der Index (0)"));
    }

    void FollowsSettings() {
        TFixture f;
        QVERIFY(f.Show());
        TListView& list = f.Tree.ListView1;
        // Each setting on the list reaches the view at once, with no refresh call between.
        list.SetBounds(10, 20, 300, 100);
        QCOMPARE(f.View->geometry(), QRect(10, 20, 300, 100));
        list.SetShowColumnHeaders(false);
        QVERIFY(f.View->header()->isHidden());
        list.SetEnabled(false);
        QVERIFY(!f.View->isEnabled());
        list.SetRowSelect(false);
        QCOMPARE(f.View->selectionBehavior(), QAbstractItemView::SelectItems);
        list.SetVisible(false);
        QVERIFY(!f.View->isVisible());
        list.SetVisible(true);
        QVERIFY(f.View->isVisible());
    }
};

QTEST_MAIN(TListViewWidgetTest)
#include "TListViewWidgetTest.moc"
