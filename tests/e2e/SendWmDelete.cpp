// Asks a window to close the way a window manager's close box does: a WM_DELETE_WINDOW
// client message. Usage: SendWmDelete WINDOW-ID (decimal).
#include <X11/Xlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    unsigned long id = 0;
    if (argc != 2 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), id).ec != std::errc()) {
        std::fputs("usage: SendWmDelete WINDOW-ID\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("SendWmDelete: no display\n", stderr);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, id, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
