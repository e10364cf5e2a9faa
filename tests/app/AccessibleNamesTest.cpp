// What a screen reader learns of the windows, read back through Qt's accessibility
// interface: names of the image-only tool buttons, the info button, the list, each cell with
// its column, the total, the dialog's edits and check box with their labels and the name
// editor; the windows' roles; a press action that returns before the dialog it opens.
#include "app/Application.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"
#include "app/ValidationMessage.h"
#include "support/ListEntries.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
QString Accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(text) : QStringLiteral("<none>");
}

QAccessible::Role RoleOf(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible != nullptr ? accessible->role() : QAccessible::NoRole;
}

// Runs open, which shows a modal box, and gives the role of that box; answers the box with
// its first button.
QAccessible::Role RoleOfBox(const std::function<void()>& open) {
    QAccessible::Role role = QAccessible::NoRole;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible())
            return;
        role = RoleOf(box);
        if (auto* messageBox = qobject_cast<QMessageBox*>(box))
            messageBox->buttons().first()->click();
        else
            static_cast<QDialog*>(box)->accept();
    });
    poll.start(5);
    open();
    return role;
}
} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void ToolButtonsAreNamedAndDescribedByTheirHints() {
        TForm1 form;
        const QList<QPair<QToolButton*, QString>> buttons = {
            {form.ToolButton1, QStringLiteral("Neues Geschenk")},
            {form.ToolButton2, QStringLiteral("Geschenk entfernen")},
            {form.ToolButton5, QString::fromUtf8("Alle Geschenke löschen")}};
        for (const auto& [button, hint] : buttons) {
            QCOMPARE(Accessible(button, QAccessible::Name), hint);
            QCOMPARE(Accessible(button, QAccessible::Description), hint);
            // Nothing visible changes: the buttons still show their images only.
            QVERIFY(button->text().isEmpty());
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }

    void TheListAndTheTotalAreNamed() {
        TForm1 form;
        QCOMPARE(Accessible(form.ListView1, QAccessible::Name), QStringLiteral("Geschenke"));
        QCOMPARE(Accessible(form.Label1, QAccessible::Name), QStringLiteral("Summe = 0.00 DM"));
        AppendGift(form.Tree().ListView1, PricedGift("Buch", "12.5"));
        form.Tree().UpdateTotal();
        // The name follows the total; the label itself shows only the total.
        QCOMPARE(Accessible(form.Label1, QAccessible::Name), QStringLiteral("Summe = 12.5 DM"));
        QCOMPARE(form.Label1->text(), QStringLiteral("= 12.5 DM"));
    }

    // Read through the table's own interface, as a screen reader walks the list.
    void EachCellIsReadWithItsColumn_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("every field")
            << QStringList{"Schal", "Ben", "Ja", "Markt", "rot", "8"}
            << QStringList{"Geschenk: Schal",   QString::fromUtf8("Für wen: Ben"),
                           "Schon besorgt: Ja", "Zu besorgen wo: Markt",
                           "Info: rot",         "Preis: 8"};
        // Empty and blank cells are read as empty, not skipped; a missing sub-item is empty.
        QTest::newRow("empty, blank and missing")
            << QStringList{"Schal", "Ben", "Nein", "", "  "}
            << QStringList{"Geschenk: Schal",     QString::fromUtf8("Für wen: Ben"),
                           "Schon besorgt: Nein", "Zu besorgen wo: leer",
                           "Info: leer",          "Preis: leer"};
    }

    void EachCellIsReadWithItsColumn() {
        QFETCH(QStringList, row);
        QFETCH(QStringList, names);
        TForm1 form;
        AppendRow(form.Tree().ListView1, row);
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(form.ListView1)->tableInterface();
        QVERIFY(table != nullptr);
        QStringList read;
        for (int column = 0; column < table->columnCount(); ++column)
            read << table->cellAt(0, column)->text(QAccessible::Name);
        QCOMPARE(read, names);
        // The cells still show the values alone.
        QCOMPARE(form.ListView1->model()->index(0, 5).data().toString(),
                 row.size() > 5 ? row[5] : QString());
    }

    void AColumnWithoutCaptionGivesTheValueAlone() {
        TForm1 form;
        TListView& list = form.Tree().ListView1;
        list.Column(1).SetCaption("");
        AppendRow(list, {"Schal", "Ben", "Ja", "", "", "8"});
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(form.ListView1)->tableInterface();
        QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Ben"));
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Geschenk: Schal"));
    }

    void TheInfoButtonIsNamedWithoutTheCaptionsBlanks() {
        TForm1 form;
        QCOMPARE(Accessible(form.BitBtn1, QAccessible::Name), QStringLiteral("Info"));
        // The caption keeps its blanks and its shortcut.
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("&Info     "));
    }

    // Each label of the dialog names its field, so it is read with that field only.
    void TheDialogsLabelsLabelTheirFields() {
        TForm1 form;
        TForm2& dialog = *form.Form2;
        const QList<QPair<QLabel*, QWidget*>> labelled = {
            {dialog.Label1, dialog.Edit1}, {dialog.Label2, dialog.Edit2},
            {dialog.Label3, dialog.Edit3}, {dialog.Label4, dialog.Edit4},
            {dialog.Label6, dialog.Edit5}, {dialog.Label5, dialog.CheckBox1}};
        for (const auto& [label, field] : labelled) {
            const auto fields =
                QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled);
            QCOMPARE(fields.size(), 1);
            QCOMPARE(fields.first().first->object(), field);
            const auto labels =
                QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->object(), label);
        }
    }

    void TheDialogsEditsAreNamedByTheirLabels() {
        TForm1 form;
        TForm2& dialog = *form.Form2;
        const QList<QPair<QLineEdit*, QString>> edits = {
            {dialog.Edit1, QStringLiteral("Geschenk:")},
            {dialog.Edit2, QString::fromUtf8("Für wen:")},
            {dialog.Edit3, QStringLiteral("Zu besorgen wo:")},
            {dialog.Edit4, QStringLiteral("Info:")},
            {dialog.Edit5, QStringLiteral("Preis (nur Zahl):")}};
        for (const auto& [edit, label] : edits)
            QCOMPARE(Accessible(edit, QAccessible::Name), label);
        // The check box is the question; its state is the answer.
        QCOMPARE(Accessible(dialog.CheckBox1, QAccessible::Name), QStringLiteral("Schon besorgt?"));
        QCOMPARE(dialog.CheckBox1->text(), QStringLiteral("Ja"));
        for (bool checked : {false, true}) {
            dialog.CheckBox1->setChecked(checked);
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog.CheckBox1)->state().checked,
                     checked);
        }
    }

    void TheListAnnouncesTheTotal() {
        TForm1 form;
        QCOMPARE(Accessible(form.ListView1, QAccessible::Description),
                 QStringLiteral("Summe = 0.00 DM"));
        AppendGift(form.Tree().ListView1, PricedGift("Buch", "12.5"));
        form.Tree().UpdateTotal();
        QCOMPARE(Accessible(form.ListView1, QAccessible::Description),
                 QStringLiteral("Summe = 12.5 DM"));
    }

    void TheNameEditorIsNamedAfterItsColumn() {
        TForm1 form;
        form.show();
        AppendGift(form.Tree().ListView1, PricedGift("Buch", "1"));
        QTableView& view = *form.ListView1;
        view.edit(view.model()->index(0, 0));
        auto* editor = view.findChild<QLineEdit*>();
        QVERIFY(editor != nullptr && editor->isVisible());
        QCOMPARE(Accessible(editor, QAccessible::Name), QStringLiteral("Geschenk"));
    }

    void WindowRoles() {
        TForm1 form;
        QCOMPARE(RoleOf(&form), QAccessible::Window); // a frame, not a filler
        QCOMPARE(RoleOf(form.Form2), QAccessible::Dialog);
        QCOMPARE(RoleOf(form.ToolButton1), QAccessible::PushButton);
        QCOMPARE(RoleOf(form.ToolButton3), QAccessible::Separator);
        // All four boxes are alerts.
        QCOMPARE(RoleOfBox([&] { form.BitBtn1Click(); }), QAccessible::AlertMessage);
        QCOMPARE(RoleOfBox([&] { form.ToolButton5Click(); }), QAccessible::AlertMessage);
        QCOMPARE(RoleOfBox([] { ShowErrorBox("Fehler"); }), QAccessible::AlertMessage);
        QCOMPARE(RoleOfBox([&] { ShowValidationMessage(form.Form2, "Text"); }),
                 QAccessible::AlertMessage);
    }

    // Pressed through the accessibility action, a tool button's command runs once the
    // action has returned; a second press while its dialog is open does nothing.
    void PressActionReturnsBeforeTheDialogOpens() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAccessibleActionInterface* action =
            QAccessible::queryAccessibleInterface(form.ToolButton1)->actionInterface();
        QVERIFY(action != nullptr);
        QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        int shown = 0;
        bool pressing = false;
        bool openedDuringThePress = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (!form.Form2->isVisible() || shown > 0)
                return;
            ++shown;
            openedDuringThePress = pressing;
            action->doAction(QAccessibleActionInterface::pressAction());
            QTimer::singleShot(50, form.Form2, [&] { form.Form2->BitBtn2->click(); });
        });
        poll.start(5);
        pressing = true;
        action->doAction(QAccessibleActionInterface::pressAction());
        pressing = false;
        QVERIFY(!form.Form2->isVisible());
        QTRY_COMPARE(shown, 1);
        QVERIFY(!openedDuringThePress);
        QTRY_VERIFY(!form.Form2->isVisible());
        QTest::qWait(50);
        QVERIFY(!form.Form2->isVisible());
        QCOMPARE(shown, 1);
        // The total was computed after the dialog, as after a click.
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0 DM"));
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
