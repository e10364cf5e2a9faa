// Windows-1252 bytes and QString at the Qt boundary: every byte survives the trip, and a
// character the user types that Windows-1252 cannot hold is stored as "?".
#include "app/QtText.h"

#include <QTest>

#include <string>

class QtTextTest : public QObject {
    Q_OBJECT

private slots:
    void EveryByteSurvivesTheTrip() {
        std::string all;
        for (int byte = 0; byte < 256; ++byte)
            all += static_cast<char>(byte);
        const QString text = ToQString(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(FromQString(text), all);
    }

    void CharactersMapToTheirBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("Buch 12,50") << QByteArray("Buch 12,50");
        QTest::newRow("umlauts") << QStringLiteral(u"Für Bücher")
                                 << QByteArray("F\xFCr B\xFC"
                                               "cher");
        QTest::newRow("euro sign") << QStringLiteral(u"12 €") << QByteArray("12 \x80");
        QTest::newRow("typographic quotes") << QStringLiteral(u"„Ja“") << QByteArray("\x84Ja\x93");
        QTest::newRow("not in Windows-1252") << QStringLiteral(u"Ω ≠") << QByteArray("? ?");
        // A character beyond the 16-bit range is one "?", not one per half of its pair.
        QTest::newRow("outside the basic plane") << QStringLiteral(u"a😀b") << QByteArray("a?b");
        QTest::newRow("a lone surrogate half")
            << QString(QChar(0xD800)) + QStringLiteral("x") << QByteArray("?x");
    }
    void CharactersMapToTheirBytes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(FromQString(text)), bytes);
    }
};

QTEST_APPLESS_MAIN(QtTextTest)
#include "QtTextTest.moc"
