#include "app/FocusAfterModal.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TFocusAfterModal::TFocusAfterModal(QWidget* mainWindow, std::function<void()> focusMain)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_focusMain(std::move(focusMain)) {
    qApp->installEventFilter(this);
}

bool TFocusAfterModal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        // Once the window has gone and the command that showed it has gone on, which may
        // show the next box.
        if (window->isWindow() && window->isModal())
            QMetaObject::invokeMethod(this, &TFocusAfterModal::ReturnFocus, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TFocusAfterModal::ReturnFocus() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->activateWindow();
        return;
    }
    if (!m_mainWindow->isVisible())
        return;
    m_mainWindow->activateWindow();
    m_focusMain();
}
