// Qt's own texts in German whatever the user's language, and a program that runs on with
// Qt's English texts when the translation is missing.
#include "app/Application.h"
#include "support/TempDir.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {
// The entries of an edit's context menu, without their key hints.
QStringList ContextMenuTexts() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}
} // namespace

class QtGermanTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A user whose language is English still gets German texts.
        qputenv("LANGUAGE", "en");
        qputenv("LC_MESSAGES", "en_US.UTF-8");
    }

    void WithoutTheTranslationQtSpeaksEnglish() {
        TTempDir empty;
        QVERIFY(!InstallQtGermanTexts(QString::fromStdString(empty.Path().string())));
        QCOMPARE(ContextMenuTexts().first(), QStringLiteral("&Undo"));
    }

    void AnEditsContextMenuIsGerman() {
        QVERIFY2(InstallQtGermanTexts(), "Qt's German translation (qtbase_de.qm) is missing");
        const QStringList expected = {
            QString::fromUtf8("&Rückgängig"),    QStringLiteral("Wieder&herstellen"),
            QStringLiteral("&Ausschneiden"),     QStringLiteral("&Kopieren"),
            QString::fromUtf8("Einf&ügen"),      QString::fromUtf8("Löschen"),
            QString::fromUtf8("Alles auswählen")};
        QCOMPARE(ContextMenuTexts(), expected);
    }
};

QTEST_MAIN(QtGermanTextsTest)
#include "QtGermanTextsTest.moc"
