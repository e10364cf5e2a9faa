#pragma once
// Drives the modal gift properties dialog in window tests: runs a script inside the
// dialog's own event loop and answers every validation message or error box that opens.
#include "app/QtText.h"
#include "app/TForm2.h"
#include "app/ValidationMessage.h"
#include "components/TListView.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// While it lives, answers each validation message with answerKey and each message box
// (the error box) with OK, recording what they said.
class TBoxWatcher {
public:
    explicit TBoxWatcher(Qt::Key answerKey = Qt::Key_Return) : m_key(answerKey) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(5);
    }

    QStringList ValidationTexts;
    QStringList ValidationTitles;
    QList<QWidget*> ValidationParents;
    QStringList ErrorTexts;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (auto* message = qobject_cast<TValidationMessage*>(modal)) {
            ValidationTexts << message->TextLabel->text();
            ValidationTitles << message->windowTitle();
            ValidationParents << message->parentWidget();
            QWidget* target = message->focusWidget() ? message->focusWidget() : message;
            QTest::keyClick(target, m_key);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ErrorTexts << box->text();
            box->done(QMessageBox::Ok);
        }
    }

    Qt::Key m_key;
    QTimer m_timer;
};

struct TModalRun {
    bool Shown = false;    // the script ran inside the open dialog
    bool Active = false;   // the dialog had become the active window
    bool LeftOpen = false; // the script left the dialog open; the driver then cancelled it
};

// Calls open (which shows the dialog modally) and runs script once the dialog is open and
// active. A dialog that is never shown leaves the script unrun.
inline TModalRun RunModal(TForm2& form, const std::function<void()>& open,
                          const std::function<void()>& script) {
    TModalRun run;
    QTimer starter;
    starter.setSingleShot(true);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (!form.isVisible())
            return;
        run.Shown = true;
        // The platform reports the activation later than the showing.
        run.Active = QTest::qWaitFor([&] { return form.isActiveWindow(); });
        script();
        if (form.isVisible()) {
            run.LeftOpen = true;
            form.done(2);
        }
    });
    starter.start(0);
    open();
    return run;
}

// Presses a key where the keyboard focus is, as the user would.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
// Types text key by key; a character beyond ASCII comes as the key of that letter.
inline void TypeText(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                                Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Caption and sub-items of an entry, shown losslessly as QStrings.
inline QStringList RowOf(const TListView& list, int index) {
    QStringList row{ToQString(list.Item(index).Caption)};
    for (const std::string& subItem : list.Item(index).SubItems)
        row << ToQString(subItem);
    return row;
}

inline void AppendRow(TListView& list, const QStringList& row) {
    const int index = list.AppendItem();
    list.SetCaption(index, FromQString(row.value(0)));
    for (qsizetype k = 1; k < row.size(); ++k)
        list.AddSubItem(index, FromQString(row[k]));
}
