/** @file X11Windows.h
 *  Finding a process's windows on the X display, for the end-to-end benchmark's X11 tools. */
#pragma once

#include <X11/Xlib.h>

/// The process id a window names in its _NET_WM_PID property (pidAtom), or -1 when it names none.
long WindowPid(Display *display, Window window, Atom pidAtom);
/// Sends the window a WM_PROTOCOLS (protocols) message of protocol with two more data words, as a
/// window manager does (WM_DELETE_WINDOW, _NET_WM_PING).
void SendWmProtocol(Display *display, Window window, Atom protocols, Atom protocol, long data1, long data2);
