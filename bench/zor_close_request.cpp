/** @file zor_close_request.cpp
 *  Asks every top-level window of a process to close, as a window manager's close button does
 *  (WM_DELETE_WINDOW). Exit status 0 when a window got the request, 1 when the process shows none. */
#include "X11Windows.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int requestClose(Display *display, Window window, long pid, Atom pidAtom, Atom protocols, Atom deleteWindow)
{
    int sent = 0;
    if (WindowPid(display, window, pidAtom) == pid) {
        SendWmProtocol(display, window, protocols, deleteWindow, CurrentTime, 0);
        return 1;
    }
    // Toolkits may put the property on a child of the root's child.
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            sent += requestClose(display, children[i], pid, pidAtom, protocols, deleteWindow);
        if (children)
            XFree(children);
    }
    return sent;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zor_close_request PID\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const long pid = std::atol(argv[1]);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    int sent = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                sent += requestClose(display, children[i], pid, pidAtom, protocols, deleteWindow);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return sent > 0 ? 0 : 1;
}
