/** @file HeldKeyGuard.cpp
 *  Swallowing the repeats of a held key after the click it made. */
#include "HeldKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void HeldKeyGuard::Guard(int key, QWidget *origin)
{
    new HeldKeyGuard(key, origin);
}

HeldKeyGuard::HeldKeyGuard(int key, QWidget *origin)
    : QObject(qApp), m_key(key), m_origin(origin)
{
    qApp->installEventFilter(this);
}

void HeldKeyGuard::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    deleteLater();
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
    if (key->isAutoRepeat())
        return !atOrigin;
    if (type == QEvent::KeyRelease) {
        finish();
        return !atOrigin;
    }
    // A fresh press: the release went somewhere we never saw (another program had the focus).
    finish();
    return false;
}
