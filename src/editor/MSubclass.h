/** @file MSubclass.h
 *  Hooks a window's message handling and hands chosen messages to registered clients before,
 *  after or instead of the window's own handling. Registrations live as named properties of the
 *  hooked window: "<h>" previous procedure, "C<h>" hook count, "<h>#<m>C" client count and
 *  "<h>#<m>#<i>" client i, where h is the window's handle and m the message number. */
#pragma once

#include "ISubclass.h"

namespace MSubclass {

enum HookFailure : int {
    PropertyWriteFailed = 5,
    CantSubclass = 13081,
    AlreadyHandled = 13082,
    InvalidWindow = 13083,
    ExternalWindow = 13084,
};

/// Registers iwp for message iMsg of hWnd, hooking the window on its first registration.
/// Throws NumberedError; a failed attach leaves the window as it was.
void AttachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg);
/// Removes that registration, unhooking the window with its last one. Never fails.
void DetachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg);
/// The message being dispatched; meaningful inside a client's MsgResponse or WindowProc.
int CurrentMessage();
/// The window's previous handling of a message; 0 for a window that is not hooked.
qintptr CallOldWindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam);
/// Whether hWnd's message handling is currently replaced by the hook.
bool IsHooked(QWidget *hWnd);

} // namespace MSubclass
