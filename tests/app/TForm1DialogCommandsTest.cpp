// The new-gift and edit-gift commands of the main window with its real dialog: the mode,
// what the dialog is filled with, what it writes, and the total computed afterwards.
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"
#include "support/BoxAnswerer.h"
#include "support/DialogDriver.h"
#include "support/ListEntries.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

class TForm1DialogCommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> m_form1;
    TForm2* m_form2 = nullptr;

    TListView& List() { return m_form1->Tree().ListView1; }
    QList<QStringList> Rows() { return RowsOf(List()); }
    QString Total() const { return m_form1->Label1->text(); }
    TModalRun NewGift(const std::function<void()>& script) {
        return RunModal(
            *m_form2, [this] { QTest::mouseClick(m_form1->ToolButton1, Qt::LeftButton); }, script);
    }
    // A double-click on a cell of the row: any column opens the entry.
    TModalRun DoubleClickRow(int row, const std::function<void()>& script, int column = 0) {
        return RunModal(
            *m_form2,
            [this, row, column] {
                QAbstractItemView* view = m_form1->ListView1;
                const QRect rect = view->visualRect(view->model()->index(row, column));
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            },
            script);
    }
    QStringList EditTexts() const {
        return {m_form2->Edit1->text(), m_form2->Edit2->text(), m_form2->Edit3->text(),
                m_form2->Edit4->text(), m_form2->Edit5->text()};
    }
    bool InsertMode() const {
        return m_form2->BitBtn1->isVisible() && !m_form2->BitBtn3->isVisible();
    }
    bool ChangeMode() const {
        return m_form2->BitBtn3->isVisible() && !m_form2->BitBtn1->isVisible();
    }

private slots:
    void init() {
        m_form1 = std::make_unique<TForm1>();
        m_form2 = m_form1->Form2;
        m_form1->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form1.get()));
    }
    void cleanup() { m_form1.reset(); }

    // The edits open empty whatever the last use left in them; the check box keeps its state
    // and is written as it stands.
    void NewGiftOpensEmptyInInsertModeAndAppends_data() {
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("box unchecked, checked by Space") << false << true;
        QTest::newRow("box left checked") << true << false;
    }
    void NewGiftOpensEmptyInInsertModeAndAppends() {
        QFETCH(bool, checkedBefore);
        QFETCH(bool, toggle);
        AppendRow(List(), {"Alt", "Bob", "Nein", "", "", "2.5"});
        for (QLineEdit* edit :
             {m_form2->Edit1, m_form2->Edit2, m_form2->Edit3, m_form2->Edit4, m_form2->Edit5})
            edit->setText("vom letzten Mal");
        m_form2->CheckBox1->setChecked(checkedBefore);
        QStringList shownEdits;
        bool shownChecked = !checkedBefore, insertMode = false;
        TBoxAnswerer answerer;
        const TModalRun run = NewGift([&] {
            shownEdits = EditTexts();
            shownChecked = m_form2->CheckBox1->isChecked();
            insertMode = InsertMode();
            TypeText("Buch");
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            PressKey(Qt::Key_Tab);
            TypeText("Laden");
            PressKey(Qt::Key_Tab);
            TypeText("rot");
            PressKey(Qt::Key_Tab);
            TypeText("12.5");
            if (toggle) {
                PressKey(Qt::Key_Tab);
                PressKey(Qt::Key_Space);
            }
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        QCOMPARE(shownEdits, QStringList(5, QString()));
        QCOMPARE(shownChecked, checkedBefore);
        QVERIFY(insertMode);
        QCOMPARE(Rows(), (QList<QStringList>{{"Alt", "Bob", "Nein", "", "", "2.5"},
                                             {"Buch", "Anna", "Ja", "Laden", "rot", "12.5"}}));
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(Total(), QStringLiteral("= 15 DM"));
    }

    // The new entry stays although the total that follows fails on its empty price.
    void EmptyPriceAddedThenTotalFails() {
        TBoxAnswerer answerer({QMessageBox::Ok});
        const TModalRun run = NewGift([] {
            TypeText("Buch");
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(Rows().size(), 1);
        QCOMPARE(Rows()[0].mid(3), (QStringList{"", "", ""}));
        QCOMPARE(answerer.MessageTexts(),
                 QStringList{QStringLiteral(u"'' ist kein gültiger Gleitkommawert.")});
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    // Nothing but the edit command sets the check box.
    void CheckBoxSurvivesToTheNextNewGift() {
        m_form2->CheckBox1->setChecked(false);
        const auto typeGift = [](const char* name) {
            TypeText(name);
            PressKey(Qt::Key_Tab);
            TypeText("Anna");
            for (int i = 0; i < 3; ++i)
                PressKey(Qt::Key_Tab);
            TypeText("1");
        };
        TBoxAnswerer answerer;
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
        QVERIFY(checkedAtShow);
        QCOMPARE(Rows(), (QList<QStringList>{{"Erst", "Anna", "Ja", "", "", "1"},
                                             {"Zweit", "Anna", "Ja", "", "", "1"}}));
        QCOMPARE(Total(), QStringLiteral("= 2 DM"));
    }

    // The edit command fills the dialog from the double-clicked entry, whichever cell was
    // clicked; only the exact text "Ja" checks the box. "Ändern" with nothing edited
    // rewrites the entry, "Ja" or "Nein".
    void EditGiftFillsAndRewrites_data() {
        QTest::addColumn<QString>("bought");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("column");
        QTest::newRow("Ja") << "Ja" << true << 0;
        QTest::newRow("ja") << "ja" << false << 2;
        QTest::newRow("JA") << "JA" << false << 0;
        QTest::newRow("Ja and more") << "Ja " << false << 2;
        QTest::newRow("Nein") << "Nein" << false << 5;
        QTest::newRow("empty") << "" << false << 0;
    }
    void EditGiftFillsAndRewrites() {
        QFETCH(QString, bought);
        QFETCH(bool, checked);
        QFETCH(int, column);
        const QString name = QStringLiteral(u"Bücher");
        AppendRow(List(), {"Erst", "Eva", "Nein", "", "", "1"});
        AppendRow(List(), {name, "Anna", bought, "Laden", "rot", "12"});
        m_form2->CheckBox1->setChecked(!checked);
        QStringList shownEdits;
        bool shownChecked = !checked, changeMode = false;
        QString selection;
        TBoxAnswerer answerer;
        const TModalRun run = DoubleClickRow(
            1,
            [&] {
                shownEdits = EditTexts();
                shownChecked = m_form2->CheckBox1->isChecked();
                changeMode = ChangeMode();
                selection = m_form2->Edit1->selectedText();
                PressKey(Qt::Key_Return);
            },
            column);
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(shownEdits, (QStringList{name, "Anna", "Laden", "rot", "12"}));
        QCOMPARE(shownChecked, checked);
        QVERIFY(changeMode);
        QCOMPARE(selection, name);
        QCOMPARE(Rows(), (QList<QStringList>{
                             {"Erst", "Eva", "Nein", "", "", "1"},
                             {name, "Anna", checked ? "Ja" : "Nein", "Laden", "rot", "12"}}));
        QCOMPARE(List().Item(1).Caption, std::string("B\xFC"
                                                     "cher"));
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(Total(), QStringLiteral("= 13 DM"));
    }

    void EditGiftChangesTheEntryInPlace() {
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12", "sechs"});
        AppendRow(List(), {"Ball", "Ben", "Nein", "", "", "3"});
        TBoxAnswerer answerer;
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
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(Total(), QStringLiteral("= 7 DM"));
    }

    // Without a selected entry the edit command does nothing: no dialog, no box, no total.
    void EditWithoutSelectionDoesNothing_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("double-click below the rows") << true;
        QTest::newRow("the list's double-click slot") << false;
    }
    void EditWithoutSelectionDoesNothing() {
        QFETCH(bool, byMouse);
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12"});
        TBoxAnswerer answerer;
        QAbstractItemView* view = m_form1->ListView1;
        const QPoint belowRows(20, view->viewport()->height() - 5);
        QVERIFY(!view->indexAt(belowRows).isValid());
        const TModalRun run = RunModal(
            *m_form2,
            [&] {
                if (byMouse)
                    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, belowRows);
                else
                    List().DblClick();
            },
            [] {});
        QVERIFY(!run.Shown);
        QCOMPARE(List().Selected(), -1);
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    // An entry from a file with fewer than five sub-items: the first missing one that the
    // fill order reads stops the command before the dialog shows.
    void EditGiftWithMissingSubItems_data() {
        QTest::addColumn<int>("subItems");
        QTest::addColumn<int>("index");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("four") << 4 << 4;
    }
    void EditGiftWithMissingSubItems() {
        QFETCH(int, subItems);
        QFETCH(int, index);
        const QStringList full{"Buch", "Anna", "Ja", "Laden", "rot"};
        AppendRow(List(), full.mid(0, 1 + subItems));
        TBoxAnswerer answerer({QMessageBox::Ok});
        const TModalRun run = DoubleClickRow(0, [] {});
        QVERIFY(!run.Shown);
        QCOMPARE(
            answerer.MessageTexts(),
            QStringList{
                QStringLiteral(u"Der Index der Liste überschreitet das Maximum (%1)").arg(index)});
        QCOMPARE(Rows(), QList<QStringList>{full.mid(0, 1 + subItems)});
        QCOMPARE(Total(), QStringLiteral("= 0.00 DM"));
    }

    // key 0 stands for a mouse click on "Abbrechen".
    void CancelWritesNothingButTotals_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("key");
        QTest::newRow("new gift, Escape") << false << int(Qt::Key_Escape);
        QTest::newRow("edit gift, Escape") << true << int(Qt::Key_Escape);
        QTest::newRow("new gift, Enter on Abbrechen") << false << int(Qt::Key_Return);
        QTest::newRow("edit gift, Enter on Abbrechen") << true << int(Qt::Key_Return);
        QTest::newRow("new gift, click on Abbrechen") << false << 0;
        QTest::newRow("edit gift, click on Abbrechen") << true << 0;
    }
    void CancelWritesNothingButTotals() {
        QFETCH(bool, edit);
        QFETCH(int, key);
        AppendRow(List(), {"Buch", "Anna", "Ja", "Laden", "rot", "12"});
        TBoxAnswerer answerer;
        const auto script = [&] {
            TypeText("X");
            if (key == 0) {
                QTest::mouseClick(m_form2->BitBtn2, Qt::LeftButton);
                return;
            }
            if (key == Qt::Key_Return)
                m_form2->BitBtn2->setFocus(Qt::TabFocusReason);
            PressKey(Qt::Key(key));
        };
        const TModalRun run = edit ? DoubleClickRow(0, script) : NewGift(script);
        QVERIFY(run.Shown && !run.LeftOpen);
        QCOMPARE(m_form2->result(), 2);
        QCOMPARE(Rows(), (QList<QStringList>{{"Buch", "Anna", "Ja", "Laden", "rot", "12"}}));
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(Total(), QStringLiteral("= 12 DM"));
    }
};

QTEST_MAIN(TForm1DialogCommandsTest)
#include "TForm1DialogCommandsTest.moc"
