// The new-gift and edit-gift commands of the main window with the real dialog: the mode,
// what the dialog is filled with, what it writes, and the total computed afterwards.
#include "TForm2TestDriver.h"

#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

// init gives each test a fresh main window that is shown and active. m_form2 is the main window's
// own dialog, used only while m_form1 lives, and cleanup destroys the main window between tests.
class TForm2CommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> m_form1;
    TForm2* m_form2 = nullptr;

    TListView& List() { return m_form1->Tree().ListView1; }
    // Returns each entry as its caption followed by its sub-items, in list order, so whole rows
    // can be compared at once.
    QList<QStringList> Rows() {
        QList<QStringList> rows;
        for (int i = 0; i < List().ItemCount(); ++i)
            rows << RowOf(List(), i);
        return rows;
    }
    QString Total() const { return m_form1->Label1->text(); }
    // Runs script while the dialog is modal after a mouse click on ToolButton1. The returned run
    // tells whether the dialog was shown and active, and whether it was left open.
    TModalRun NewGift(const std::function<void()>& script) {
        return RunModal(
            *m_form2, [this] { QTest::mouseClick(m_form1->ToolButton1, Qt::LeftButton); }, script);
    }
    // visualRect is given in viewport coordinates, so the double-click goes to the viewport, at
    // the centre of the row's first cell.
    TModalRun DoubleClickRow(int row, const std::function<void()>& script) {
        return RunModal(
            *m_form2,
            [this, row] {
                QTreeView* view = m_form1->ListView1;
                const QRect rect = view->visualRect(view->model()->index(row, 0));
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            },
            script);
    }
    // The five edits in tab order. Edit1 to Edit5 hold the caption and sub-items 1, 3, 4 and 5;
    // the bought sub-item (2) is the check box.
    QStringList EditTexts() const {
        return {m_form2->Edit1->text(), m_form2->Edit2->text(), m_form2->Edit3->text(),
                m_form2->Edit4->text(), m_form2->Edit5->text()};
    }

private slots:
    void init() {
        m_form1 = std::make_unique<TForm1>();
        m_form2 = m_form1->Form2;
        m_form1->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
    }
    void cleanup() { m_form1.reset(); }

    // Text left in the edits and an unchecked box must not carry into a new gift: the edits show
    // empty. Tab walks Edit1 to Edit5 and then the check box, where Space checks it and writes
    // "Ja". The total is 2.5 + 12.5 = 15.
    void newGiftWithAllFields() {
        AppendRow(List(), {"Alt", "Bob", "Nein", "", "", "2.5"});
        for (QLineEdit* edit :
             {m_form2->Edit1, m_form2->Edit2, m_form2->Edit3, m_form2->Edit4, m_form2->Edit5})
            edit->setText("vom letzten Mal");
        m_form2->CheckBox1->setChecked(false);
        QStringList shownEdits;
        bool insertMode = false;
        TBoxWatcher watcher;
        const TModalRun run = NewGift([&] {
            shownEdits = EditTexts();
            insertMode = m_form2->BitBtn1->isVisible() && !m_form2->BitBtn3->isVisible();
            TypeText("Buch");
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            PressKey(Qt::Key_Tab);
            TypeText("Laden");
            PressKey(Qt::Key_Tab);
            TypeText("rot");
            PressKey(Qt::Key_Tab);
            TypeText("12.5");
            PressKey(Qt::Key_Tab);
            PressKey(Qt::Key_Space);
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        QCOMPARE(shownEdits, QStringList(5, QString()));
        // Insert mode is shown by BitBtn1 being visible and BitBtn3 hidden. The edit mode below is
        // the reverse.
        QVERIFY(insertMode);
        QCOMPARE(Rows(), (QList<QStringList>{{"Alt", "Bob", "Nein", "", "", "2.5"},
                                             {"Buch", "Anna", "Ja", "Laden", "rot", "12.5"}}));
        QCOMPARE(watcher.ErrorTexts, QStringList());
        QCOMPARE(Total(), QStringLiteral("= 15 DM"));
    }

    // The new entry stays although the total that follows fails on its empty price.
    void emptyPriceAddedThenTotalFails() {
        TBoxWatcher watcher;
        const TModalRun run = NewGift([] {
            TypeText("Buch");
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(Rows().size(), 1);
        QCOMPARE(Rows()[0].mid(3), (QStringList{"", "", ""}));
        QCOMPARE(watcher.ErrorTexts,
                 QStringList{QStringLiteral(u"'' ist kein gültiger Gleitkommawert.")});
        // The failed total leaves the designed label text.
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    // Nothing but the edit command sets the check box.
    void checkBoxSurvivesToTheNextNewGift() {
        m_form2->CheckBox1->setChecked(false);
        // Types the name, then the recipient, then three tabs from Edit2 to reach Edit5, where the
        // price "1" goes.
        const auto typeGift = [](const char* name) {
            TypeText(name);
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            for (int i = 0; i < 3; ++i)
                PressKey(Qt::Key_Tab);
            TypeText("1");
        };
        TBoxWatcher watcher;
        NewGift([&] {
            typeGift("Erst");
            PressKey(Qt::Key_Tab);
            PressKey(Qt::Key_Space);
            PressKey(Qt::Key_Return);
        });
        bool checkedAtShow = false;
        const TModalRun run = NewGift([&] {
            checkedAtShow = m_form2->CheckBox1->isChecked();
            typeGift("Zweit");
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && !run.LeftOpen);
        // The first gift checked the box, and the second new gift shows it still checked although
        // its edits were cleared. Both rows therefore get "Ja", and the total is 1 + 1 = 2.
        QVERIFY(checkedAtShow);
        QCOMPARE(Rows(), (QList<QStringList>{{"Erst", "Anna", "Ja", "", "", "1"},
                                             {"Zweit", "Anna", "Ja", "", "", "1"}}));
        QCOMPARE(Total(), QStringLiteral("= 2 DM"));
    }

    // The edit command fills the dialog from the double-clicked entry; only the exact text
    // "Ja" checks the box. "Ändern" with nothing edited rewrites the entry, "Ja" or "Nein".
    void editGiftFillsAndRewrites_data() {
        QTest::addColumn<QString>("bought");
        QTest::addColumn<bool>("checked");
        QTest::newRow("Ja") << "Ja" << true;
        QTest::newRow("ja") << "ja" << false;
        QTest::newRow("JA") << "JA" << false;
        QTest::newRow("Ja and more") << "Ja " << false;
        QTest::newRow("Nein") << "Nein" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The box starts in the opposite state, so shownChecked proves that the dialog set it from the
    // row. The row's bought text is compared exactly. Return rewrites it as "Ja" or "Nein" and
    // keeps the other texts, so the total is 1 + 12 = 13.
    void editGiftFillsAndRewrites() {
        QFETCH(QString, bought);
        QFETCH(bool, checked);
        AppendRow(List(), {"Erst", "Eva", "Nein", "", "", "1"});
        AppendRow(List(), {"Buch", "Anna", bought, "Laden", "rot", "12"});
        m_form2->CheckBox1->setChecked(!checked);
        QStringList shownEdits;
        bool shownChecked = !checked, changeMode = false;
        QString selection;
        TBoxWatcher watcher;
        const TModalRun run = DoubleClickRow(1, [&] {
            shownEdits = EditTexts();
            shownChecked = m_form2->CheckBox1->isChecked();
            changeMode = m_form2->BitBtn3->isVisible() && !m_form2->BitBtn1->isVisible();
            selection = m_form2->Edit1->selectedText();
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(shownEdits, (QStringList{"Buch", "Anna", "Laden", "rot", "12"}));
        QCOMPARE(shownChecked, checked);
        QVERIFY(changeMode);
        // The caption is shown fully selected, which is why typing in
        // editGiftChangesTheEntryInPlace replaces it.
        QCOMPARE(selection, QStringLiteral("Buch"));
        QCOMPARE(Rows(), (QList<QStringList>{
                             {"Erst", "Eva", "Nein", "", "", "1"},
                             {"Buch", "Anna", checked ? "Ja" : "Nein", "Laden", "rot", "12"}}));
        QCOMPARE(watcher.ErrorTexts, QStringList());
        QCOMPARE(Total(), QStringLiteral("= 13 DM"));
    }

    void editGiftChangesTheEntryInPlace() {
        // The seventh text ("sechs") lies beyond what the dialog edits. It must survive, and the
        // entry must keep its place ahead of "Ball". The total is 4 + 3 = 7.
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12", "sechs"});
        AppendRow(List(), {"Ball", "Ben", "Nein", "", "", "3"});
        TBoxWatcher watcher;
        const TModalRun run = DoubleClickRow(0, [&] {
            TypeText("Heft"); // replaces the selected text
            PressKey(Qt::Key_Tab);
            TypeText("Eva");
            for (int i = 0; i < 3; ++i)
                PressKey(Qt::Key_Tab);
            TypeText("4");
            PressKey(Qt::Key_Tab);
            PressKey(Qt::Key_Space); // unchecks
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(Rows(), (QList<QStringList>{{"Heft", "Eva", "Nein", "Laden", "rot", "4", "sechs"},
                                             {"Ball", "Ben", "Nein", "", "", "3"}}));
        QCOMPARE(Total(), QStringLiteral("= 7 DM"));
    }

    void doubleClickWithoutSelectionDoesNothing() {
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12"});
        TBoxWatcher watcher;
        QTreeView* view = m_form1->ListView1;
        // With one row, a point 5 pixels above the viewport's bottom lies below every row, which
        // indexAt confirms. The double-click there must select nothing, show no dialog and compute
        // no total.
        const QPoint belowRows(20, view->viewport()->height() - 5);
        QVERIFY(!view->indexAt(belowRows).isValid());
        const TModalRun run = RunModal(
            *m_form2, [&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, belowRows); },
            [] {});
        QVERIFY(!run.Shown);
        QCOMPARE(List().Selected(), -1);
        QCOMPARE(watcher.ErrorTexts, QStringList());
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    // An entry from a file with fewer than five sub-items: the first missing one that the
    // fill order reads stops the command before the dialog shows.
    void editGiftWithMissingSubItems_data() {
        QTest::addColumn<int>("subItems");
        QTest::addColumn<int>("index");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("four") << 4 << 4;
    }
    void editGiftWithMissingSubItems() {
        QFETCH(int, subItems);
        QFETCH(int, index);
        const QStringList full{"Buch", "Anna", "Ja", "Laden", "rot"};
        // Keeps the caption plus the first subItems sub-items. The error's index is the first
        // missing one the fill reads, and the row stays unchanged.
        AppendRow(List(), full.mid(0, 1 + subItems));
        TBoxWatcher watcher;
        const TModalRun run = DoubleClickRow(0, [] {});
        QVERIFY(!run.Shown);
        QCOMPARE(
            watcher.ErrorTexts,
            QStringList{
                QStringLiteral(u"Der Index der Liste überschreitet das Maximum (%1)").arg(index)});
        QCOMPARE(Rows(), QList<QStringList>{full.mid(0, 1 + subItems)});
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    void cancelWritesNothingButTotals_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("key");
        QTest::newRow("new gift, Escape") << false << int(Qt::Key_Escape);
        QTest::newRow("edit gift, Escape") << true << int(Qt::Key_Escape);
        QTest::newRow("new gift, Enter on Abbrechen") << false << int(Qt::Key_Return);
        QTest::newRow("edit gift, Enter on Abbrechen") << true << int(Qt::Key_Return);
    }
    // Cancel means Escape, or Return with the focus moved onto BitBtn2. The "X" typed beforehand
    // must not reach the row. Even so, a total runs after cancelling, changing the label from "=
    // 0.00 DM" to "= 12 DM".
    void cancelWritesNothingButTotals() {
        QFETCH(bool, edit);
        QFETCH(int, key);
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12"});
        TBoxWatcher watcher;
        const auto script = [&] {
            TypeText("X");
            if (key == Qt::Key_Return)
                m_form2->BitBtn2->setFocus(Qt::TabFocusReason);
            PressKey(Qt::Key(key));
        };
        const TModalRun run = edit ? DoubleClickRow(0, script) : NewGift(script);
        QVERIFY(run.Shown && !run.LeftOpen);
        // After either kind of cancel the dialog's result code is 2.
        QCOMPARE(m_form2->result(), 2);
        QCOMPARE(Rows(), (QList<QStringList>{{"Buch", "Anna", "Ja", "Laden", "rot", "12"}}));
        QCOMPARE(watcher.ErrorTexts, QStringList());
        QCOMPARE(Total(), QStringLiteral("= 12 DM"));
    }
};

QTEST_MAIN(TForm2CommandsTest)
#include "TForm2CommandsTest.moc"
