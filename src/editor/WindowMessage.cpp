/** @file WindowMessage.cpp
 *  Numbered window messages and window handles. */
#include "WindowMessage.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

WindowMessageEvent::WindowMessageEvent(int iMsg, qintptr wParam, qintptr lParam)
    : QEvent(eventType()),
      m_msg(iMsg),
      m_wParam(wParam),
      m_lParam(lParam)
{}

QEvent::Type WindowMessageEvent::eventType()
{
    // Registered once, on the first call: every WindowMessageEvent carries this same type number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

qintptr SendMessage(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam)
{
    if (!hWnd)
        return 0;
    WindowMessageEvent event(iMsg, wParam, lParam);
    // sendEvent passes the event through any event filters installed on hWnd before the widget, so
    // a hook can answer by setting the result; the answer stays 0 when nobody sets it.
    QCoreApplication::sendEvent(hWnd, &event);
    return event.result();
}

qintptr DefWindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam)
{
    if (!hWnd)
        return 0;
    WindowMessageEvent event(iMsg, wParam, lParam);
    // Straight to the widget's own handler, past the event filters a hook installs.
    static_cast<QObject *>(hWnd)->event(&event);
    return event.result();
}

qint32 WindowHandle(QWidget *hWnd)
{
    // Handles are given out as 0x100, 0x102, 0x104 and so on, in order of first request.
    static qint32 next = 0x100;
    if (!hWnd)
        return 0;
    // The number is kept on the widget as a dynamic property, so a second request returns the same
    // number and it lasts as long as the widget.
    const QVariant known = hWnd->property("zorHandle");
    if (known.isValid())
        return known.toInt();
    const qint32 handle = next;
    next += 2;
    hWnd->setProperty("zorHandle", handle);
    return handle;
}
