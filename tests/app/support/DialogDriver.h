#pragma once
// Drives a modal dialog in window tests: runs a script inside the dialog's own event loop,
// and presses keys and types text where the keyboard focus is, as the user would.
#include <QDialog>
#include <QString>

#include <functional>

struct TModalRun {
    bool Shown = false;    // the script ran inside the open dialog
    bool Active = false;   // the dialog had become the active window
    bool LeftOpen = false; // the script left the dialog open; the driver then cancelled it
};

// Calls open (which shows the dialog modally) and runs script once the dialog is open and
// active. A dialog that is never shown leaves the script unrun.
TModalRun RunModal(QDialog& dialog, const std::function<void()>& open,
                   const std::function<void()>& script);

// Presses a key where the keyboard focus is.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text key by key; a character beyond ASCII comes as the key of that letter.
void TypeText(const QString& text);
