// Times the real program on an X display as a user meets it: from the start of the process
// to its main window shown (mapped, and its first paint done), the resident memory once it
// is idle after the start, and the close (a WM_DELETE_WINDOW, as the close box sends) to the
// end of the process, which is the close's save. Prints one line:
//   shown_ms rss_after_start_kb close_ms peak_kb
// Usage: StartCloseTimer PROGRAM (run in the folder the caller chose; DISPLAY set).
//
// "Painted" is told by the pixels: once the window is mapped, the top of the list (its header
// with the column captions) is read until it shows more than one colour.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kMainWindowName = "Wichtelkiste 2001";
// How long the program may idle after it was shown before its memory is read.
constexpr auto kSettle = std::chrono::milliseconds(1000);

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

long StatusKb(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long value = 0;
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

bool IsMainWindow(Display* display, Window window) {
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value)
        return false;
    const bool match = std::strcmp(reinterpret_cast<const char*>(name.value), kMainWindowName) == 0;
    XFree(name.value);
    return match;
}

// The list's header: from the list's left edge, at its top, in the window's client area.
constexpr int kHeaderLeft = 10, kHeaderTop = 42, kHeaderWidth = 120, kHeaderHeight = 14;

bool HeaderPainted(Display* display, Window window) {
    XImage* image = XGetImage(display, window, kHeaderLeft, kHeaderTop, kHeaderWidth,
                              kHeaderHeight, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool painted = false;
    for (int y = 0; y < kHeaderHeight && !painted; ++y)
        for (int x = 0; x < kHeaderWidth && !painted; ++x)
            painted = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return painted;
}

void SendProtocol(Display* display, Window window, const char* protocol) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A window may be gone before it is looked at; that is no failure here.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: StartCloseTimer PROGRAM\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("StartCloseTimer: no display\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const TClock::time_point start = TClock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }

    // The main window: every new top-level window is watched until one with the main
    // window's name is mapped.
    Window main = 0;
    while (!main) {
        XEvent event;
        XNextEvent(display, &event);
        Window window = 0;
        if (event.type == CreateNotify) {
            window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            XSync(display, False);
            // Mapped already before it was watched: its map is not reported any more.
            if (XWindowAttributes attributes;
                !XGetWindowAttributes(display, window, &attributes) ||
                attributes.map_state == IsUnmapped)
                window = 0;
        } else if (event.type == MapNotify) {
            window = event.xmap.window;
        }
        if (window && IsMainWindow(display, window))
            main = window;
    }
    while (!HeaderPainted(display, main))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double shownMs = MillisecondsSince(start);

    std::this_thread::sleep_for(kSettle);
    const long rssKb = StatusKb(pid, "VmRSS:");

    const TClock::time_point close = TClock::now();
    SendProtocol(display, main, "WM_DELETE_WINDOW");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double closeMs = MillisecondsSince(close);
    XCloseDisplay(display);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fputs("StartCloseTimer: the program did not end normally\n", stderr);
        return 1;
    }
    std::printf("%.1f %ld %.1f %ld\n", shownMs, rssKb, closeMs, usage.ru_maxrss);
    return 0;
}
