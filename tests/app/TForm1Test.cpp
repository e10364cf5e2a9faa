// The main window: its design, the remove and info commands with their boxes, the total
// label, the create and close events, and the regional settings reload.
#include "app/TForm1.h"
#include "app/Application.h"
#include "app/QtText.h"
#include "app/TForm2.h"
#include "app/TListViewWidget.h"
#include "base/Failures.h"
#include "numtext/NumberText.h"
#include "support/BoxAnswerer.h"
#include "support/ListEntries.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <cstdlib>

namespace {
// Takes the price as text so that a test can store a price that is not a number, such as "x" or
// "kein Preis", and make a later total fail on it. Adding a gift does not itself compute a total.
void AddGift(TListView& list, const std::string& name, const std::string& price) {
    AppendGift(list, PricedGift(name, price));
}

// Builds expected texts that contain umlauts by converting explicitly from UTF-8, so the
// comparison with the box and label texts does not rest on how the literal is read.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// Each slot builds its own TForm1, so no list, label or dialog state passes between tests. The
// process environment and the global NumberFormat are shared, and LocaleChangeReloadsSeparator
// puts them back at its end.
class TForm1Test : public QObject {
    Q_OBJECT

private slots:
    // Geometries are relative to each control's parent. The toolbar buttons sit edge to edge:
    // ToolButton2 starts at 23 and is 23 wide, which ends at 46 where the 8-pixel ToolButton3
    // starts, and 46 + 8 = 54 is where ToolButton5 starts.
    void Layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 579, 33);
        QTest::newRow("ToolButton1") << "ToolButton1" << QRect(0, 2, 23, 22);
        QTest::newRow("ToolButton2") << "ToolButton2" << QRect(23, 2, 23, 22);
        QTest::newRow("ToolButton3") << "ToolButton3" << QRect(46, 2, 8, 22);
        QTest::newRow("ToolButton5") << "ToolButton5" << QRect(54, 2, 23, 22);
        QTest::newRow("ListView1") << "ListView1" << QRect(8, 40, 564, 209);
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(8, 264, 81, 25);
    }
    void Layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TForm1 form;
        // The form must be shown first, because isVisible below is only true for a control whose
        // window is visible.
        form.show();
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isVisible());
    }

    // Checks the designed window before and after showing. The platform window exists only once
    // the form is shown, so its base size and size increment can only be compared after exposure.
    void WindowDesign() {
        TForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Wichtelkiste 2001"));
        QCOMPARE(form.pos(), QPoint(216, 158));
        QCOMPARE(form.size(), QSize(579, 297));
        // Fixed for dragging, yet maximizable: no maximum, size steps out of any reach.
        QCOMPARE(form.minimumSize(), QSize(579, 297));
        QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(form.baseSize(), QSize(579, 297));
        QVERIFY(form.sizeIncrement().width() >= 32767 && form.sizeIncrement().height() >= 32767);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Comparing on windowHandle shows that the size hints reached the native window and were
        // not only set on the widget.
        QCOMPARE(form.windowHandle()->baseSize(), QSize(579, 297));
        QCOMPARE(form.windowHandle()->sizeIncrement(), form.sizeIncrement());
        QCOMPARE(form.font().pixelSize(), 11);
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("&Info     "));
        QVERIFY(!form.BitBtn1->isDefault());
        QVERIFY(!form.BitBtn1->autoDefault());
        QVERIFY(!form.BitBtn1->icon().isNull());
        QCOMPARE(form.Label1->pos(), QPoint(512, 256));
        // "= 0.00 DM" is the designed text. A computed zero reads "= 0 DM", as
        // RemoveAllAsksAlsoOnEmptyList shows, so later tests use "= 0.00 DM" to show that no total
        // has been computed yet.
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0.00 DM"));
        const QStringList hints = {"Neues Geschenk", "Geschenk entfernen",
                                   Utf8("Alle Geschenke löschen")};
        const QList<QToolButton*> buttons = {form.ToolButton1, form.ToolButton2, form.ToolButton5};
        // Only ToolButton1, ToolButton2 and ToolButton5 are checked for a hint, no focus and an
        // icon. ToolButton3 is left out.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i]->toolTip(), hints[i]);
            QCOMPARE(buttons[i]->focusPolicy(), Qt::NoFocus);
            QVERIFY(!buttons[i]->icon().isNull());
        }
        QCOMPARE(form.ToolBar1->focusPolicy(), Qt::NoFocus);
    }

    // The buttons do carry hint texts (see WindowDesign). Sending the tooltip help event straight
    // to the button stands in for hovering, and the 50 ms wait gives a tooltip time to appear. It
    // must still not be visible.
    void HintsNeverShow() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = form.ToolButton1->rect().center();
        QHelpEvent help(QEvent::ToolTip, centre, form.ToolButton1->mapToGlobal(centre));
        QCoreApplication::sendEvent(form.ToolButton1, &help);
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    }

    void KeyboardFocusAndInfoKey() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // On activation the focus starts in the list. Tab then skips the toolbar, whose buttons
        // have NoFocus, and lands on BitBtn1.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ListView1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.BitBtn1));
        TBoxAnswerer answerer({QMessageBox::Ok});
        QTest::keyClick(&form, Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(answerer.Seen.size(), 1u);
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("Info"));
    }

    // The positions of all other controls are recorded before maximizing and compared afterwards.
    // Restoring the window must bring back the designed size and position.
    void MaximizedLayout() {
        // Only the toolbar follows the window's width.
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QList<QPair<QWidget*, QRect>> fixed;
        const QList<QWidget*> others = {form.ToolButton1, form.ToolButton2, form.ToolButton3,
                                        form.ToolButton5, form.ListView1,   form.Label1,
                                        form.BitBtn1};
        for (QWidget* w : others)
            fixed.append({w, w->geometry()});
        form.setWindowState(Qt::WindowMaximized);
        // Polled because the window system applies the maximized state after the call returns.
        QTRY_VERIFY(form.width() > 579);
        QCOMPARE(form.ToolBar1->geometry(), QRect(0, 0, form.width(), 33));
        for (const auto& [widget, geometry] : fixed)
            QCOMPARE(widget->geometry(), geometry);
        // The six list columns must keep their held widths under maximizing; only the toolbar
        // widens.
        const std::vector<int> held = {130, 90, 90, 100, 100, 50};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(form.Tree().ListView1.Column(i).HeldWidth(),
                     held[static_cast<std::size_t>(i)]);
        form.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(form.size(), QSize(579, 297));
        QCOMPARE(form.pos(), QPoint(216, 158));
        QCOMPARE(form.ToolBar1->width(), 579);
    }

    // Covers both ways the remove command can have nothing to act on: no entries at all, and two
    // entries with none selected.
    void RemoveWithoutEntryOrSelectionAsksNothing_data() {
        QTest::addColumn<int>("entries");
        QTest::newRow("empty list") << 0;
        QTest::newRow("no selection") << 2;
    }
    void RemoveWithoutEntryOrSelectionAsksNothing() {
        QFETCH(int, entries);
        TForm1 form;
        for (int i = 0; i < entries; ++i)
            AddGift(form.Tree().ListView1, "Buch", "x");
        // The answerer has no answers, so any box would show up in Seen. The 30 ms wait gives a
        // late box the chance to appear before the check.
        TBoxAnswerer answerer;
        form.ToolButton2->click();
        QTest::qWait(30);
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0.00 DM"));
        QCOMPARE(form.Tree().ListView1.ItemCount(), entries);
    }

    // Entries priced 10 and 2, with "Buch" selected. Yes removes it and leaves 2, giving "= 2 DM".
    // No keeps both and still recomputes to 10 + 2, giving "= 12 DM". So the total runs after
    // either answer.
    void RemoveAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("label");
        QTest::newRow("yes") << true << 1 << "= 2 DM";
        QTest::newRow("no") << false << 2 << "= 12 DM";
    }
    void RemoveAsks() {
        QFETCH(bool, yes);
        QFETCH(int, left);
        QFETCH(QString, label);
        TForm1 form;
        TListView& list = form.Tree().ListView1;
        AddGift(list, "Buch", "10");
        AddGift(list, "Ball", "2");
        list.SetSelected(0);
        // The answer is given only after the answerer has tried Escape. SurvivedEscape below
        // asserts that the question stayed open through it.
        TBoxAnswerer answerer({yes ? QMessageBox::Yes : QMessageBox::No}, true);
        form.ToolButton2->click();
        QCOMPARE(answerer.Seen.size(), 1u);
        const TSeenBox& box = answerer.Seen[0];
        QCOMPARE(box.Title, QStringLiteral("Frage"));
        QCOMPARE(box.Text, Utf8("Wirklich das Geschenk 'Buch' löschen?"));
        QCOMPARE(box.Icon, QMessageBox::Question);
        QCOMPARE(box.DefaultButton, QMessageBox::Yes);
        QCOMPARE(box.ButtonTexts.size(), 2);
        QVERIFY(box.SurvivedEscape);
        QCOMPARE(list.ItemCount(), left);
        QCOMPARE(form.Label1->text(), label);
        // After a Yes nothing is selected; after a No the selection stays on the first row.
        QCOMPARE(list.Selected(), yes ? -1 : 0);
        if (yes)
            QCOMPARE(list.Item(0).Caption, std::string("Ball"));
    }

    // The remove-all question is asked even on an empty list. Each entry costs 1.75, so keeping
    // two gives 3.5. Clearing, or an empty list, always ends in the computed "= 0 DM".
    void RemoveAllAsksAlsoOnEmptyList_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty, yes") << 0 << true << 0 << "= 0 DM";
        QTest::newRow("empty, no") << 0 << false << 0 << "= 0 DM";
        QTest::newRow("two, yes") << 2 << true << 0 << "= 0 DM";
        QTest::newRow("two, no") << 2 << false << 2 << "= 3.5 DM";
    }
    void RemoveAllAsksAlsoOnEmptyList() {
        QFETCH(int, entries);
        QFETCH(bool, yes);
        QFETCH(int, left);
        QFETCH(QString, label);
        TForm1 form;
        for (int i = 0; i < entries; ++i)
            AddGift(form.Tree().ListView1, "Buch", "1.75");
        TBoxAnswerer answerer({yes ? QMessageBox::Yes : QMessageBox::No}, true);
        form.ToolButton5->click();
        QCOMPARE(answerer.Seen.size(), 1u);
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("Frage"));
        QCOMPARE(answerer.Seen[0].Text, Utf8("Wirklich alle Geschenke löschen?"));
        QCOMPARE(answerer.Seen[0].DefaultButton, QMessageBox::Yes);
        QVERIFY(answerer.Seen[0].SurvivedEscape);
        QCOMPARE(form.Tree().ListView1.ItemCount(), left);
        QCOMPARE(form.Label1->text(), label);
    }

    // The info box shows five lines: the title, a non-empty line, a blank line, then two non-empty
    // lines. It computes no total, so the designed label text stays.
    void InfoBoxLeavesLabel() {
        TForm1 form;
        TBoxAnswerer answerer({QMessageBox::Ok});
        form.BitBtn1->click();
        QCOMPARE(answerer.Seen.size(), 1u);
        const TSeenBox& box = answerer.Seen[0];
        QCOMPARE(box.Title, QStringLiteral("Info"));
        QCOMPARE(box.Icon, QMessageBox::Information);
        QCOMPARE(box.ButtonTexts, QStringList{"OK"});
        const QStringList lines = box.Text.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Wichtelkiste 2001"));
        QVERIFY(lines[2].isEmpty());
        QVERIFY(!lines[1].isEmpty() && !lines[3].isEmpty() && !lines[4].isEmpty());
        const std::string info = TForm1::InfoText();
        // The raw InfoText holds four carriage returns, one per break between the five lines. The
        // box text, however, is split on '\n'.
        QCOMPARE(std::count(info.begin(), info.end(), '\r'), 4);
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0.00 DM"));
    }

    // The label's width follows its text. It keeps its left edge at 512 while the text fits
    // in the window; a longer total moves left to show whole, 8 pixels from the right edge.
    // A wider (maximized) window has room again.
    void LabelShowsTheWholeTotal_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("moves");
        QTest::newRow("short") << "12.5" << false;
        QTest::newRow("seven digits") << "4234567.88" << true;
        QTest::newRow("fifteen digits") << "123456789.125" << true;
    }
    // Traced: "= 12.5 DM" fits, since 512 plus its width stays within 579. For a wide text of,
    // say, 90 pixels, 512 + 90 > 579, so x = 579 - 8 - 90 = 481. At a width of 1024 the same text
    // fits at 512 again, and at 579 it moves back.
    void LabelShowsTheWholeTotal() {
        QFETCH(QString, price);
        QFETCH(bool, moves);
        TForm1 form;
        form.show();
        TListView& list = form.Tree().ListView1;
        AddGift(list, "Auto", FromQString(price));
        // UpdateTotal is called directly because adding a gift computes no total.
        form.Tree().UpdateTotal();
        QLabel& label = *form.Label1;
        QCOMPARE(label.text(), "= " + price + " DM");
        const int textWidth = label.fontMetrics().horizontalAdvance(label.text());
        QCOMPARE(label.width(), textWidth);
        QCOMPARE(label.y(), 256);
        QCOMPARE(512 + textWidth > 579, moves);
        const int designedLeft = moves ? 579 - 8 - textWidth : 512;
        QCOMPARE(label.x(), designedLeft);
        // Whatever the case, the whole label must lie inside the window.
        QVERIFY(label.x() >= 0 && label.geometry().right() < form.width());

        form.resize(1024, 700);
        QCOMPARE(label.x(), 512);
        form.resize(579, 297);
        QCOMPARE(label.x(), designedLeft);
        // A shorter total goes back to the designed place.
        list.ClearItems();
        form.Tree().UpdateTotal();
        QCOMPARE(label.text(), QStringLiteral("= 0 DM"));
        QCOMPARE(label.x(), 512);
    }

    // After every dialog and box the main window is active again with the focus in the
    // list, also when the info button had it (a click or Alt+I gives it the focus).
    void FocusComesBackToTheList() {
        TForm1 form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The price is not a number, so any total computed afterwards raises an error box. The
        // answerers below account for it.
        AddGift(form.Tree().ListView1, "Buch", "kein Preis");
        // Polls until the form is active and the list has the focus, since focus returns only
        // after the box or dialog has closed.
        const auto backInTheList = [&] {
            return QTest::qWaitFor([&] {
                return form.isActiveWindow() && QApplication::focusWidget() == form.ListView1;
            });
        };
        {
            TBoxAnswerer answerer({QMessageBox::Ok});
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            QCOMPARE(answerer.Seen.size(), std::size_t(1));
        }
        QVERIFY(backInTheList());
        {
            // The question, then the total's error box.
            TBoxAnswerer answerer({QMessageBox::No, QMessageBox::Ok});
            // The info button gets the focus first, to show that the focus still returns to the
            // list and not to the button.
            form.BitBtn1->setFocus();
            form.ToolButton5->click();
            QCOMPARE(answerer.Seen.size(), std::size_t(2));
        }
        QVERIFY(backInTheList());
        // The dialog, cancelled.
        QTimer::singleShot(0, form.Form2, [&] { form.Form2->BitBtn2->click(); });
        TBoxAnswerer answerer({QMessageBox::Ok});
        form.BitBtn1->setFocus();
        form.ToolButton1->click();
        QVERIFY(!form.Form2->isVisible());
        QVERIFY(backInTheList());
    }

    // Three ways the total can fail. An empty price and " 1,5" (a comma under the C locale) fail
    // to parse. A row with only a caption has no price sub-item at all and fails with the
    // list-index error.
    void FailingPriceLeavesLabel_data() {
        QTest::addColumn<QByteArray>("badPrice");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty price")
            << QByteArray() << false << Utf8("'' ist kein gültiger Gleitkommawert.");
        QTest::newRow("comma in C locale")
            << QByteArray(" 1,5") << false << Utf8("' 1,5' ist kein gültiger Gleitkommawert.");
        QTest::newRow("price missing")
            << QByteArray() << true << Utf8("Der Index der Liste überschreitet das Maximum (4)");
    }
    void FailingPriceLeavesLabel() {
        QFETCH(QByteArray, badPrice);
        QFETCH(bool, missing);
        QFETCH(QString, shown);
        TForm1 form;
        TListView& list = form.Tree().ListView1;
        AddGift(list, "Buch", "10");
        {
            TBoxAnswerer answerer({QMessageBox::No});
            form.ToolButton5->click();
        }
        QCOMPARE(form.Label1->text(), QStringLiteral("= 10 DM"));
        if (missing)
            AppendRow(list, {"Ball"});
        else
            AppendRow(list, {"Ball", "Anna", "Ja", "", "", ToQString(badPrice.toStdString())});
        TBoxAnswerer answerer({QMessageBox::No, QMessageBox::Ok});
        form.ToolButton5->click();
        QCOMPARE(answerer.Seen.size(), 2u);
        QCOMPARE(answerer.Seen[1].Title, ApplicationTitle());
        QCOMPARE(answerer.Seen[1].Icon, QMessageBox::Critical);
        QCOMPARE(answerer.Seen[1].Text, shown);
        QCOMPARE(form.Label1->text(), QStringLiteral("= 10 DM"));
        // The form must still accept input after the error box has closed.
        QVERIFY(form.isEnabled());
    }

    void LocaleChangeReloadsSeparator() {
        // The German locale is built into LOCPATH by the test set-up.
        const QByteArray oldLcAll = qgetenv("LC_ALL");
        TForm1 form;
        AddGift(form.Tree().ListView1, "Buch", "1,5");
        // LC_ALL is set only around the LocaleChange event so that NumberFormat reloads with the
        // German separator. It is set back to C right away, so the environment does not leak if
        // the test skips.
        qputenv("LC_ALL", "de_DE.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &change);
        const char separator = NumberFormat.DecimalSeparator;
        qputenv("LC_ALL", "C");
        if (separator != ',')
            QSKIP("no German locale in LOCPATH");
        // The locale change reloads the separator only; it does not recompute the label.
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0.00 DM"));
        {
            TBoxAnswerer answerer({QMessageBox::No});
            form.ToolButton5->click();
        }
        // With ',' as the separator the stored "1,5" parses, and the remove-all total shows it
        // back in the same form.
        QCOMPARE(form.Label1->text(), QStringLiteral("= 1,5 DM"));
        QCoreApplication::sendEvent(&form, &change);
        // A second change event under the C locale switches back to '.' and again leaves the label
        // as it was.
        QCOMPARE(NumberFormat.DecimalSeparator, '.');
        QCOMPARE(form.Label1->text(), QStringLiteral("= 1,5 DM"));
        if (oldLcAll.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", oldLcAll);
        // Restores the global number format from the restored environment for the tests that
        // follow.
        LoadNumberFormat();
    }

    // Renaming an entry in place must not compute a total. With the price "x", a total would raise
    // an error box, so an empty Seen and the designed label together prove that none ran.
    void NameEditedInPlaceLeavesTotal() {
        TForm1 form;
        TListView& list = form.Tree().ListView1;
        AddGift(list, "Buch", "x"); // a total now would fail
        list.SetSelected(0);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TBoxAnswerer answerer;
        form.ListView1->edit(form.ListView1->model()->index(0, 0));
        auto* editor = form.ListView1->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Roman");
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits through a queued call.
        QTRY_COMPARE(list.Item(0).Caption, std::string("Roman"));
        QTest::qWait(30);
        QVERIFY(answerer.Seen.empty());
        QCOMPARE(form.Label1->text(), QStringLiteral("= 0.00 DM"));
    }
};

QTEST_MAIN(TForm1Test)
#include "TForm1Test.moc"
