/*
 * RunModal starts a zero-delay single-shot timer before calling open, so the timer fires inside
 * the dialog's modal event loop; the script runs there, and a dialog it leaves open is closed so
 * that open returns. PressKey and TypeText send keys to the focus widget.
 */
#include "DialogDriver.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

TModalRun RunModal(QDialog& dialog, const std::function<void()>& open,
                   const std::function<void()>& script) {
    TModalRun run;
    QTimer starter;
    starter.setSingleShot(true);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        run.Shown = true;
        // The platform reports the activation later than the showing.
        run.Active = QTest::qWaitFor([&] { return dialog.isActiveWindow(); });
        script();
        if (dialog.isVisible()) {
            run.LeftOpen = true;
            // done(2) ends the modal loop with a code that is neither Accepted nor Rejected.
            dialog.done(2);
        }
    });
    starter.start(0);
    open();
    return run;
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void TypeText(const QString& text) {
    for (QChar c : text) {
        // Characters beyond ASCII are sent with the upper-case character as key and the character
        // itself as the event's text.
        if (c.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                                Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}
