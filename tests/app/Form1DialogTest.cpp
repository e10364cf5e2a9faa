// The two main-window commands that show the gift dialog: new gift and edit gift.
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"
#include "support/BoxAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Runs once inside the dialog's modal loop: records what the dialog shows, then acts.
class TDialogScript : public QObject {
public:
    explicit TDialogScript(std::function<void(TForm2&)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || Runs > 0)
                return;
            ++Runs;
            for (QLineEdit* e :
                 {dialog->Edit1, dialog->Edit2, dialog->Edit3, dialog->Edit4, dialog->Edit5})
                Edits << e->text();
            Checked = dialog->CheckBox1->isChecked();
            ChangeMode =
                dialog->BitBtn3->isVisibleTo(dialog) && !dialog->BitBtn1->isVisibleTo(dialog);
            m_act(*dialog);
        });
        m_timer.start(5);
    }
    int Runs = 0;
    QStringList Edits;
    bool Checked = false;
    bool ChangeMode = false;

private:
    std::function<void(TForm2&)> m_act;
    QTimer m_timer;
};

struct TWindows {
    TForm1 Form1;
};

void AddEntry(TListView& list, const std::string& caption, std::vector<std::string> subItems) {
    int i = list.AppendItem();
    list.SetCaption(i, caption);
    for (auto& text : subItems)
        list.AddSubItem(i, text);
}
} // namespace

class Form1DialogTest : public QObject {
    Q_OBJECT

private slots:
    void NewGiftClearsEditsKeepsCheckBox() {
        TWindows w;
        TForm2& dialog = *w.Form1.Form2;
        for (QLineEdit* e : {dialog.Edit1, dialog.Edit2, dialog.Edit3, dialog.Edit4, dialog.Edit5})
            e->setText("alt");
        dialog.CheckBox1->setChecked(true);
        TDialogScript script([](TForm2& d) {
            d.Edit1->setText("Buch");
            d.Edit2->setText("Anna");
            d.Edit5->setText("12.5");
            d.BitBtn1->click();
        });
        w.Form1.ToolButton1->click();
        QCOMPARE(script.Runs, 1);
        QCOMPARE(script.Edits, QStringList({"", "", "", "", ""}));
        QVERIFY(script.Checked);
        QVERIFY(!script.ChangeMode);
        const TListView& list = w.Form1.Tree().ListView1;
        QCOMPARE(list.ItemCount(), 1);
        QCOMPARE(list.Item(0).SubItems, std::vector<std::string>({"Anna", "Ja", "", "", "12.5"}));
        QCOMPARE(w.Form1.Label1->text(), QStringLiteral("= 12.5 DM"));
    }

    void CancelledNewGiftStillTotals() {
        TWindows w;
        TDialogScript script([](TForm2& d) { d.BitBtn2->click(); });
        w.Form1.ToolButton1->click();
        QCOMPARE(script.Runs, 1);
        QCOMPARE(w.Form1.Label1->text(), QStringLiteral("= 0 DM"));
    }

    void EditFillsDialogFromSelectedEntry_data() {
        QTest::addColumn<QByteArray>("bought");
        QTest::addColumn<bool>("checked");
        QTest::newRow("Ja") << QByteArray("Ja") << true;
        QTest::newRow("ja") << QByteArray("ja") << false;
        QTest::newRow("JA") << QByteArray("JA") << false;
        QTest::newRow("Ja and more") << QByteArray("Ja ") << false;
        QTest::newRow("Nein") << QByteArray("Nein") << false;
    }
    void EditFillsDialogFromSelectedEntry() {
        QFETCH(QByteArray, bought);
        QFETCH(bool, checked);
        TWindows w;
        TListView& list = w.Form1.Tree().ListView1;
        AddEntry(list, "Ball", {"Ben", "Nein", "x", "y", "2"});
        AddEntry(list,
                 "B\xFC"
                 "cher",
                 {"Anna", bought.toStdString(), "Laden", "rot", "10"});
        w.Form1.Form2->CheckBox1->setChecked(!checked);
        w.Form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form1));
        TDialogScript script([](TForm2& d) { d.BitBtn2->click(); });
        const QPoint cell =
            w.Form1.ListView1->visualRect(w.Form1.ListView1->model()->index(1, 2)).center();
        QTest::mouseDClick(w.Form1.ListView1->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(script.Runs, 1);
        QVERIFY(script.ChangeMode);
        QCOMPARE(script.Edits,
                 QStringList({QString::fromUtf8("Bücher"), "Anna", "Laden", "rot", "10"}));
        QCOMPARE(script.Checked, checked);
        QCOMPARE(w.Form1.Label1->text(), QStringLiteral("= 12 DM"));
    }

    void EditWithMissingSubItemFailsBeforeDialog_data() {
        QTest::addColumn<int>("subItems");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0
                              << QString::fromUtf8(
                                     "Der Index der Liste überschreitet das Maximum (0)");
        QTest::newRow("two") << 2
                             << QString::fromUtf8(
                                    "Der Index der Liste überschreitet das Maximum (2)");
        QTest::newRow("four") << 4
                              << QString::fromUtf8(
                                     "Der Index der Liste überschreitet das Maximum (4)");
    }
    void EditWithMissingSubItemFailsBeforeDialog() {
        QFETCH(int, subItems);
        QFETCH(QString, shown);
        TWindows w;
        TListView& list = w.Form1.Tree().ListView1;
        AddEntry(list, "Buch", std::vector<std::string>(static_cast<std::size_t>(subItems), "1"));
        w.Form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form1));
        TDialogScript script([](TForm2& d) { d.BitBtn2->click(); });
        TBoxAnswerer answerer({QMessageBox::Ok});
        const QPoint cell =
            w.Form1.ListView1->visualRect(w.Form1.ListView1->model()->index(0, 0)).center();
        QTest::mouseDClick(w.Form1.ListView1->viewport(), Qt::LeftButton, {}, cell);
        QTest::qWait(30);
        QCOMPARE(script.Runs, 0);
        QCOMPARE(answerer.Seen.size(), 1u);
        QCOMPARE(answerer.Seen[0].Text, shown);
        QCOMPARE(w.Form1.Label1->text(), QStringLiteral("= 0.00 DM"));
    }

    void EditWithoutSelectionDoesNothing() {
        TWindows w;
        AddEntry(w.Form1.Tree().ListView1, "Buch", {"a", "b", "c", "d", "e"});
        TDialogScript script([](TForm2& d) { d.BitBtn2->click(); });
        TBoxAnswerer answerer;
        // The double-click command itself, as the list's slot runs it.
        w.Form1.Tree().ListView1.DblClick();
        QTest::qWait(30);
        QCOMPARE(script.Runs, 0);
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(w.Form1.Label1->text(), QStringLiteral("= 0.00 DM"));
    }
};

QTEST_MAIN(Form1DialogTest)
#include "Form1DialogTest.moc"
