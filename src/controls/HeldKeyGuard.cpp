/** @file HeldKeyGuard.cpp
 *  Swallowing the repeats of a held key after the click it made. */
#include "HeldKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void HeldKeyGuard::Guard(int key, QWidget *origin, quint64 pressTime) { new HeldKeyGuard(key, origin, pressTime); }

HeldKeyGuard::HeldKeyGuard(int key, QWidget *origin, quint64 pressTime)
    : QObject(qApp),
      m_key(key),
      m_origin(origin),
      m_pressTime(pressTime)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(ReleaseSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { finish(); });
    qApp->installEventFilter(this);
}

void HeldKeyGuard::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_settle.stop();
    qApp->removeEventFilter(this);
    deleteLater();
}

bool HeldKeyGuard::isRepeat(const QKeyEvent *key) const
{
    if (key->isAutoRepeat())
        return true;
    // X sends a repeat as a release and a press of the same instant; the toolkit flags the pair
    // only when it sees both at once, which a busy program (one closing a window) may not.
    return m_releaseTime != 0 && key->timestamp() == m_releaseTime;
}

bool HeldKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_finished || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return false;
    // A key event passes the window before the widget with the focus: decide at the widget, so
    // the button that clicked still sees its own key go up.
    if (!watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != m_key)
        return false;
    const bool atOrigin = m_origin && watched == m_origin;
    if (type == QEvent::KeyRelease) {
        // Up for good unless a press of the same instant follows.
        m_releaseTime = key->timestamp();
        m_settle.start();
        return !atOrigin;
    }
    // A flagged repeat is never the press that clicked, even within the same millisecond.
    if (!key->isAutoRepeat() && m_pressTime != 0 && key->timestamp() == m_pressTime)
        return false; // the press that clicked, on its way
    if (isRepeat(key)) {
        m_settle.stop();
        return !atOrigin;
    }
    // A fresh press: the key went up (perhaps while another program had the focus) and down again.
    finish();
    return false;
}
