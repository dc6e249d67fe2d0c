/** @file ISubclass.h
 *  The interface of a client of the message hook: it chooses how the window's own handling is
 *  combined with its own, and receives the messages it registered for. */
#pragma once

#include <QtGlobal>

class QWidget;

enum EMsgResponse {
    MsgConsume = 0,       ///< the window's own handling is skipped; the client's answer stands
    MsgCallOldAfter = 1,  ///< the window's own handling runs after the clients and its answer stands
    MsgCallOldBefore = 2, ///< the window's own handling runs before the first client; its answer is dropped
};

class ISubclass
{
public:
    virtual ~ISubclass() = default;
    virtual int MsgResponse() = 0;
    virtual void MsgResponse(int value) = 0;
    virtual qintptr WindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam) = 0;
};
