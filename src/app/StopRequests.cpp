#include "app/StopRequests.h"

#include "app/Application.h"
#include "app/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no watch exists.
volatile sig_atomic_t g_wakeFd = -1;

extern "C" void WakeEventLoop(int) {
    // Only async-signal-safe work here: one write, errno kept for the interrupted code.
    const int savedErrno = errno;
    const int fd = g_wakeFd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// Closes the innermost open menu or modal window as its cancel would; false when none is open.
bool CloseInnermostModalWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return false;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A question is answered No, which changes nothing; a message is acknowledged.
        QAbstractButton* button = box->button(QMessageBox::No);
        if (button == nullptr)
            button = box->button(QMessageBox::Ok);
        if (button == nullptr && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button != nullptr)
            button->click();
        else
            box->done(0);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
    return true;
}
} // namespace

TStopSignals::TStopSignals(std::function<void()> requested, QObject* parent)
    : QObject(parent), m_requested(std::move(requested)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without a pipe the signals keep their default action
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_wakeFd = m_writeFd;

    struct sigaction action = {};
    action.sa_handler = WakeEventLoop;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere in the program resume as if nothing happened.
    action.sa_flags = SA_RESTART;
    static_assert(std::size(kStopSignals) == std::size(decltype(m_taken){}));
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        m_taken[i] = ::sigaction(kStopSignals[i], nullptr, &m_previous[i]) == 0 &&
                     m_previous[i].sa_handler != SIG_IGN &&
                     ::sigaction(kStopSignals[i], &action, nullptr) == 0;
    }

    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TStopSignals::Drain);
}

TStopSignals::~TStopSignals() {
    if (m_readFd < 0)
        return;
    // Each action as it was found, unless someone else has set another since.
    struct sigaction ours = {};
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        if (m_taken[i] && ::sigaction(kStopSignals[i], nullptr, &ours) == 0 &&
            ours.sa_handler == WakeEventLoop)
            ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
    }
    g_wakeFd = -1;
    ::close(m_writeFd);
    ::close(m_readFd);
}

void TStopSignals::Drain() {
    // Several signals before the loop came round are one request.
    char buffer[64];
    while (::read(m_readFd, buffer, sizeof buffer) > 0) {
    }
    if (m_requested)
        m_requested();
}

void TUserlessStop::SetMainWindow(QWidget& mainWindow) {
    m_mainWindow = &mainWindow;
    if (m_waitingForMainWindow) {
        m_waitingForMainWindow = false;
        QMetaObject::invokeMethod(this, &TUserlessStop::Continue, Qt::QueuedConnection);
    }
}

void TUserlessStop::Request() {
    // A request while one is under way adds nothing.
    if (m_running)
        return;
    m_running = true;
    Continue();
}

void TUserlessStop::Continue() {
    // Closing a window lets the command that opened it go on, which may open the next one
    // (a failing total's error box after the dialog): look again once it has.
    if (CloseInnermostModalWindow()) {
        QMetaObject::invokeMethod(this, &TUserlessStop::Continue, Qt::QueuedConnection);
        return;
    }
    if (m_mainWindow == nullptr) {
        m_waitingForMainWindow = true;
        return;
    }
    m_running = false;
    // Nobody may be there to read a box about the close.
    auto* form = qobject_cast<TForm1*>(m_mainWindow.data());
    if (form)
        form->SetAttended(false);
    m_mainWindow->close();
    if (form && m_mainWindow)
        form->SetAttended(true);
}

bool SaveForSession(TForm1& form, bool interactionAllowed) {
    // The session's save tells nothing of the files it keeps: nobody may be there.
    form.SetAttended(false);
    struct TAttendedAgain {
        TForm1& Form;
        ~TAttendedAgain() { Form.SetAttended(true); }
    } attendedAgain{form};
    if (interactionAllowed)
        return RunHandler([&form] { form.FormClose(); });
    try {
        form.FormClose();
        return true;
    } catch (...) {
        // Nobody can be told; the file keeps what it held, the list stays in the window.
        return false;
    }
}

void WatchSessionManager(TForm1& form) {
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager& manager) {
                         const bool interaction = manager.allowsInteraction();
                         const bool saved = SaveForSession(form, interaction);
                         if (interaction)
                             manager.release();
                         if (!saved && interaction)
                             manager.cancel();
                     });
}
