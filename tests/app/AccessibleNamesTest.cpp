// What a screen reader learns of the windows: the image-only tool buttons, the list, the
// total and the dialog's edits have names, read back through Qt's accessibility interface.
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"
#include "support/ListEntries.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
QString Accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(text) : QStringLiteral("<none>");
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
        QCOMPARE(Accessible(dialog.CheckBox1, QAccessible::Name), QStringLiteral("Ja"));
        QCOMPARE(Accessible(dialog.CheckBox1, QAccessible::Description),
                 QStringLiteral("Schon besorgt?"));
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"
