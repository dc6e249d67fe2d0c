/** @file zor_key_latency.cpp
 *  Times keys typed into a running program's window, as the end-to-end benchmark needs them: each
 *  key goes in through the XTEST extension as a keyboard would type it, then the window is pinged
 *  (_NET_WM_PING, which toolkits answer from their event loop, in order with the input) until it
 *  answers, twice, the second ping a moment later so that the repaint after the key is in too.
 *  With "end" after the key's name, Ctrl+End goes first (not timed), so that the keys land at the
 *  end of the document. Prints the milliseconds of each key. Exit status 1 when the process shows no window or stops
 *  answering. */
#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// The largest viewable top-level window of the process (toolkits may put the property on a child).
Window findWindow(Display *display, Window window, long pid, Atom pidAtom, int depth)
{
    if (WindowPid(display, window, pidAtom) == pid)
        return window;
    Window root, parent, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (depth < 3 && XQueryTree(display, window, &root, &parent, &children, &n)) {
        long bestArea = 0;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes attributes;
            if (depth == 0
                && (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable))
                continue;
            const Window w = findWindow(display, children[i], pid, pidAtom, depth + 1);
            if (!w)
                continue;
            XGetWindowAttributes(display, w, &attributes);
            const long area = long(attributes.width) * attributes.height;
            if (area > bestArea) {
                bestArea = area;
                found = w;
            }
        }
        if (children)
            XFree(children);
    }
    return found;
}

struct Pinger {
    Display *display;
    Window window;
    Atom protocols, ping;
    long serial = 1;

    /// Pings the window and waits for its answer; false after timeoutMs without one.
    bool roundTrip(int timeoutMs)
    {
        const long stamp = ++serial;
        SendWmProtocol(display, window, protocols, ping, stamp, long(window));
        XFlush(display);
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            while (XPending(display)) {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols
                    && Atom(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp)
                    return true;
            }
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(ConnectionNumber(display), &fds);
            timeval tv{0, 20000};
            select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &tv);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zor_key_latency PID KEYS [KEYSYM [end]]   (default keysym: x)\n");
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const int keys = std::atoi(argv[2]);
    const char *keyName = argc > 3 ? argv[3] : "x";
    const bool atEnd = argc > 4 && std::strcmp(argv[4], "end") == 0;
    Display *display = XOpenDisplay(nullptr);
    int eventBase, errorBase, major, minor;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return 2;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Pinger pinger{display, 0, XInternAtom(display, "WM_PROTOCOLS", False), XInternAtom(display, "_NET_WM_PING", False)};
    pinger.window = findWindow(display, DefaultRootWindow(display), pid, pidAtom, 0);
    if (!pinger.window)
        return 1;
    // The answers go to the root window (Qt sends them to structure, GTK to substructure listeners).
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    // Typed keys go where the pointer and the focus are: into the window.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, pinger.window, &attributes);
    int x, y;
    Window child;
    XTranslateCoordinates(display, pinger.window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    XRaiseWindow(display, pinger.window);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSetInputFocus(display, pinger.window, RevertToPointerRoot, CurrentTime);
    if (!pinger.roundTrip(600000))
        return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!pinger.roundTrip(600000))
        return 1;

    const KeySym sym = XStringToKeysym(keyName);
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (!code)
        return 2;
    if (atEnd) {
        const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        const KeyCode end = XKeysymToKeycode(display, XK_End);
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, end, True, CurrentTime);
        XTestFakeKeyEvent(display, end, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XFlush(display);
        if (!pinger.roundTrip(600000))
            return 1;
    }
    constexpr int SettleMs = 5;
    for (int i = 0; i < keys; ++i) {
        const auto start = Clock::now();
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        if (!pinger.roundTrip(600000))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
        if (!pinger.roundTrip(600000))
            return 1;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() - SettleMs;
        std::printf("%.1f\n", ms);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
