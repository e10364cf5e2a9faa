// Waits until the program of a window has handled every X event sent to it before: a
// _NET_WM_PING client message, which the program answers from its event loop to the root
// window, as a window manager asks whether a program still responds. So a test drives the
// window once it has taken the previous input, without guessing a time.
// Usage: PingWindow WINDOW-ID (decimal). Exit code 0 on the answer, 1 when none comes in 20 s.
#include <X11/Xlib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

bool IsAnswer(const XEvent& event, Atom protocols, Atom ping, long stamp, Window window) {
    return event.type == ClientMessage && event.xclient.message_type == protocols &&
           event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == ping &&
           event.xclient.data.l[1] == stamp &&
           static_cast<Window>(event.xclient.data.l[2]) == window;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long id = 0;
    if (argc != 2 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), id).ec != std::errc()) {
        std::fputs("usage: PingWindow WINDOW-ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("PingWindow: no display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window for whoever watches its structure.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The stamp tells this ping's answer from any other's.
    const long stamp = static_cast<long>(getpid());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(id);
    XSendEvent(display, id, False, NoEventMask, &event);
    XFlush(display);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (IsAnswer(event, protocols, ping, stamp, id)) {
                XCloseDisplay(display);
                return 0;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    std::fprintf(stderr, "PingWindow: window %lu does not answer\n", id);
    XCloseDisplay(display);
    return 1;
}
