#pragma once
// Gives the keyboard focus back when a modal dialog or message box closes: to the modal
// window still open beneath it, or else to the main window, whatever the window manager
// does with the focus meanwhile (some leave it nowhere until the next click).
#include <QObject>

#include <functional>

class QWidget;

class TFocusAfterModal : public QObject {
    Q_OBJECT

public:
    // Watches every window of the application; owned by mainWindow. focusMain runs when
    // the main window has been activated again, to place the focus inside it.
    TFocusAfterModal(QWidget* mainWindow, std::function<void()> focusMain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReturnFocus();

    QWidget* m_mainWindow;
    std::function<void()> m_focusMain;
};
