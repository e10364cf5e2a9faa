#pragma once
// The main window's designed size and place on every window system: a fixed border that
// still maximizes where the window system offers it, and the designed position, moved just
// enough to lie on the screen where the window does not fit there (a scaled screen).
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame (title bar and borders included) is `frame` opens on a screen
// whose free area is `available`: where it is, if it lies there whole; otherwise moved just
// enough to do so. A window larger than the area keeps its top-left corner on it.
QPoint PlaceOnScreen(const QRect& frame, const QRect& available);

// Gives a top-level window its designed client rectangle (position of the frame, client
// size) and keeps it; lives as the window's child.
class TMainWindowGeometry : public QObject {
    Q_OBJECT

public:
    TMainWindowGeometry(QWidget* window, const QRect& designed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window system is Wayland, where a window cannot state size steps.
    static bool OnWayland();
    void LimitSize();
    void KeepOnScreen();

    QWidget* m_window;
    QRect m_designed;
    bool m_placedWithFrame = false;
    bool m_activated = false;
};
