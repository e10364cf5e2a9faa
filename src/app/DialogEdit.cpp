#include "app/DialogEdit.h"

#include <QFocusEvent>

#include <limits>

TDialogEdit::TDialogEdit(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit cuts input at 32767 characters by default; the gift texts have no limit.
    setMaxLength(std::numeric_limits<int>::max());
}

void TDialogEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Returning to the window (or from a popup) keeps the selection the edit had.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}
