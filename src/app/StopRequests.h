#pragma once
// Requests to stop that come from outside the windows: the signals SIGTERM, SIGINT and
// SIGHUP (kill, Ctrl+C in the terminal, a hang-up), and the session manager's request to
// save before the desktop session ends. None of them may lose the gift list.
#include <QObject>
#include <QPointer>

#include <csignal>
#include <functional>

class QSessionManager;
class QSocketNotifier;
class TForm1;

// Turns SIGTERM, SIGINT and SIGHUP into a call of `requested` from the event loop. The
// handler only writes a byte into a pipe; the event loop reads it. A signal that was ignored
// when the watch began (nohup, a background job of a script) stays ignored. One watch at a
// time; its end restores the signals' previous actions.
class TStopSignals : public QObject {
    Q_OBJECT

public:
    explicit TStopSignals(std::function<void()> requested, QObject* parent = nullptr);
    ~TStopSignals() override;

private:
    void Drain();

    std::function<void()> m_requested;
    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // The action each signal had before the watch took it; restored only where the watch
    // took it.
    struct sigaction m_previous[3] = {};
    bool m_taken[3] = {};
};

// Stops the program as its user would by the main window's close box, with nobody there to
// answer: first every open menu and modal window is closed as its cancel would close it (the
// gift dialog by "Abbrechen", a question by No, a message by OK), one after the other as the
// commands behind them go on; then the main window is asked to close, which saves the list.
// When that save fails the error box shows and the program keeps running. A request that
// comes while the main window is still being created (its load's error box open) closes the
// boxes and closes the main window once start-up has handed it over.
class TUserlessStop : public QObject {
    Q_OBJECT

public:
    TUserlessStop() = default;

    void SetMainWindow(QWidget& mainWindow);
    void Request();

private:
    void Continue();

    QPointer<QWidget> m_mainWindow;
    bool m_running = false;
    bool m_waitingForMainWindow = false;
};

// The session manager asks the program to save (before the session ends, or for a
// checkpoint): the list is saved as a close saves it and the program goes on; the session
// ends it afterwards, through a close of the main window. Gives false when the save failed;
// with interaction allowed the failure has been shown in the error box.
bool SaveForSession(TForm1& form, bool interactionAllowed);
// Answers every such request of the session manager with SaveForSession, and cancels the
// session's end when the save failed and the user could be told.
void WatchSessionManager(TForm1& form);
