/** @file X11Windows.cpp
 *  A window's process id from its property. */
#include "X11Windows.h"

#include <X11/Xatom.h>

long WindowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    // Asks for one 32-bit item of type CARDINAL from offset 0. Xlib hands format-32 data back as
    // an array of long, hence the unsigned long read.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    // Freed whenever Xlib returned data, even when it was not the one expected item.
    if (data)
        XFree(data);
    return pid;
}

void SendWmProtocol(Display *display, Window window, Atom protocols, Atom protocol, long data1, long data2)
{
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(protocol);
    ev.xclient.data.l[1] = data1;
    ev.xclient.data.l[2] = data2;
    // With an empty event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &ev);
}
