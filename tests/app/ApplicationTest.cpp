// The application title rule and the error box that every handler failure reaches.
#include "app/Application.h"
#include "base/Failures.h"
#include "support/BoxAnswerer.h"

#include <QTest>

#include <stdexcept>

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void TitleFromPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case") << "/opt/GIFTS.EXE"
                                    << "Gifts";
        QTest::newRow("mixed case") << "/opt/Gifts.exe"
                                    << "Gifts";
        QTest::newRow("first dot cuts") << "/opt/gifts.old.exe"
                                        << "gifts";
        QTest::newRow("no extension") << "/usr/local/bin/wichtelkiste"
                                      << "wichtelkiste";
        QTest::newRow("replaced after a rebuild") << "/b/wichtelkiste (deleted)"
                                                  << "wichtelkiste";
        QTest::newRow("deleted with dot") << "/b/WICHTEL.bin (deleted)"
                                          << "Wichtel";
        QTest::newRow("dot in folder only") << "/home/a.b/KISTE"
                                            << "Kiste";
        QTest::newRow("first char kept") << "/x/wICHTEL"
                                         << "wichtel";
        QTest::newRow("umlauts lowered") << "/x/\xC3\x84PFEL\xC3\x96L"
                                         << "\xC3\x84pfel\xC3\xB6l";
        QTest::newRow("leading dot") << "/x/.hidden"
                                     << "";
    }
    void TitleFromPath() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFromPath(path.toStdString()), title);
    }

    void TitleOfThisProgram() {
        // The test executable is ApplicationTest: the rule gives "Applicationtest".
        QCOMPARE(ApplicationTitle(), QStringLiteral("Applicationtest"));
    }

    void ErrorBoxPeriodRule_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QByteArray("Stream-Read-Fehler") << "Stream-Read-Fehler.";
        QTest::newRow("digit") << QByteArray("Fehler 7") << "Fehler 7.";
        QTest::newRow("question mark") << QByteArray("Wie?") << "Wie?.";
        QTest::newRow("closing quote") << QByteArray("'' ist kein g\xFCltiger Gleitkommawert")
                                       << QString::fromUtf8("'' ist kein gültiger Gleitkommawert.");
        QTest::newRow("parenthesis")
            << QByteArray("Der Index der Liste \xFC"
                          "berschreitet das Maximum (4)")
            << QString::fromUtf8("Der Index der Liste überschreitet das Maximum (4)");
        QTest::newRow("period") << QByteArray("Fertig.") << "Fertig.";
        QTest::newRow("exclamation") << QByteArray("Halt!") << "Halt!";
        QTest::newRow("comma") << QByteArray("a,") << "a,";
        QTest::newRow("hyphen") << QByteArray("a-") << "a-";
        QTest::newRow("blank") << QByteArray("a ") << "a ";
        QTest::newRow("slash sorts after period") << QByteArray("a/") << "a/.";
        QTest::newRow("umlaut") << QByteArray("gr\xF6\xDF") << QString::fromUtf8("größ.");
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void ErrorBoxPeriodRule() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        TBoxAnswerer answerer({QMessageBox::Ok});
        ShowErrorBox(message.toStdString());
        QCOMPARE(answerer.Seen.size(), 1u);
        const TSeenBox& box = answerer.Seen[0];
        QCOMPARE(box.Text, shown);
        QCOMPARE(box.Title, ApplicationTitle());
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QCOMPARE(box.ButtonTexts, QStringList{"OK"});
    }

    void RunHandlerShowsEveryFailure_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("program failure") << 0 << "Stream-Write-Fehler.";
        QTest::newRow("out of memory") << 1 << "Zu wenig Arbeitsspeicher.";
        QTest::newRow("library failure") << 2 << "vector::_M_range_check.";
    }
    void RunHandlerShowsEveryFailure() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        TBoxAnswerer answerer({QMessageBox::Ok});
        bool afterThrow = false;
        const bool ok = RunHandler([&] {
            if (kind == 0)
                throw EWriteError("Stream-Write-Fehler");
            if (kind == 1)
                throw std::bad_alloc();
            throw std::out_of_range("vector::_M_range_check");
            afterThrow = true;
        });
        QVERIFY(!ok);
        QVERIFY(!afterThrow);
        QCOMPARE(answerer.Seen.size(), 1u);
        QCOMPARE(answerer.Seen[0].Text, shown);
    }

    void RunHandlerWithoutFailureShowsNothing() {
        TBoxAnswerer answerer;
        int runs = 0;
        QVERIFY(RunHandler([&] { ++runs; }));
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        QVERIFY(answerer.Seen.empty());
    }
};

QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
