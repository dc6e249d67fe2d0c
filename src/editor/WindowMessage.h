/** @file WindowMessage.h
 *  Numbered window messages delivered through Qt's event dispatch, and the numeric window handles
 *  that name a window in the hook store. */
#pragma once

#include <QEvent>
#include <QtGlobal>

class QWidget;

namespace WindowMessage {
constexpr int WM_DESTROY = 0x02;
constexpr int WM_SIZE = 0x05;
constexpr int WM_SETFOCUS = 0x07;
constexpr int WM_MOUSEACTIVATE = 0x21;
constexpr int WM_NOTIFY = 0x4E;
} // namespace WindowMessage

/// One message sent to a window: number, two parameters and the window's answer.
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(int iMsg, qintptr wParam, qintptr lParam);

    static QEvent::Type eventType();

    int msg() const { return m_msg; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    qintptr result() const { return m_result; }
    void setResult(qintptr result) { m_result = result; }

private:
    int m_msg;
    qintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};

/// Sends a message synchronously to hWnd (through any hook on it) and returns the window's answer;
/// a window that does not handle the message answers 0.
qintptr SendMessage(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam);

/// The window's own handling of a message, bypassing any hook: the "previous window procedure".
qintptr DefWindowProc(QWidget *hWnd, int iMsg, qintptr wParam, qintptr lParam);

/// A stable 32-bit number for the window, given on first request and kept for the window's life.
qint32 WindowHandle(QWidget *hWnd);
