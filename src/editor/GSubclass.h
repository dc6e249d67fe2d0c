/** @file GSubclass.h
 *  The public face of the message hook for any client. */
#pragma once

#include "MSubclass.h"

class GSubclass
{
public:
    void AttachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg) { MSubclass::AttachMessage(iwp, hWnd, iMsg); }
    void DetachMessage(ISubclass *iwp, QWidget *hWnd, int iMsg) { MSubclass::DetachMessage(iwp, hWnd, iMsg); }
    int CurrentMessage() const { return MSubclass::CurrentMessage(); }
    qintptr CallOldWindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam)
    {
        return MSubclass::CallOldWindowProc(hWnd, iMsg, wParam, lParam);
    }
};
