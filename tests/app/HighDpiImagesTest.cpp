// The windows' images on a screen scaled by 2 (this test runs with QT_SCALE_FACTOR=2): every
// glyph and the window icon come from their drawings at twice the size, and at a ratio of 1
// the very images of before.
#include "app/TForm1.h"
#include "app/TForm2.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
QImage Rgba(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

class HighDpiImagesTest : public QObject {
    Q_OBJECT

private slots:
    void ImagesAtEachScale_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("size");
        QTest::newRow("new gift") << "ToolButton1"
                                  << ":/images/new-gift" << 16;
        QTest::newRow("remove gift") << "ToolButton2"
                                     << ":/images/remove-gift" << 16;
        QTest::newRow("remove all") << "ToolButton5"
                                    << ":/images/remove-all" << 16;
        QTest::newRow("info") << "BitBtn1"
                              << ":/images/help" << 16;
        QTest::newRow("window icon") << ""
                                     << ":/images/wichtelkiste" << 32;
        QTest::newRow("insert") << "Form2.BitBtn1"
                                << ":/dialog/ok" << 16;
        QTest::newRow("cancel") << "Form2.BitBtn2"
                                << ":/dialog/cancel" << 16;
        QTest::newRow("change") << "Form2.BitBtn3"
                                << ":/dialog/change" << 16;
    }

    void ImagesAtEachScale() {
        QFETCH(QString, control);
        QFETCH(QString, image);
        QFETCH(int, size);
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        TForm1 form;
        QIcon icon = form.windowIcon();
        if (control.startsWith("Form2."))
            icon = form.Form2->findChild<QPushButton*>(control.mid(6))->icon();
        else if (!control.isEmpty())
            icon = form.findChild<QAbstractButton*>(control)->icon();

        const QImage single(image + ".png");
        const QImage twice(image + "@2x.png");
        QCOMPARE(single.size(), QSize(size, size));
        QCOMPARE(twice.size(), QSize(2 * size, 2 * size));

        const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
        QCOMPARE(sharp.size(), twice.size());
        QCOMPARE(Rgba(sharp.toImage()), Rgba(twice));
        const QPixmap plain = icon.pixmap(QSize(size, size), 1.0);
        QCOMPARE(plain.size(), single.size());
        QCOMPARE(Rgba(plain.toImage()), Rgba(single));
    }

    void DisabledChangeGlyphAtTwice() {
        TForm1 form;
        const QPixmap sharp =
            form.Form2->BitBtn3->icon().pixmap(QSize(16, 16), 2.0, QIcon::Disabled);
        QCOMPARE(Rgba(sharp.toImage()), Rgba(QImage(":/dialog/change-disabled@2x.png")));
    }
};

QTEST_MAIN(HighDpiImagesTest)
#include "HighDpiImagesTest.moc"
