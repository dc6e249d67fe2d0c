/** @file DialogFocusReturn.cpp
 *  Watching dialogs close, and activating the window they belonged to. */
#include "DialogFocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

DialogFocusReturn::DialogFocusReturn(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    qApp->installEventFilter(this);
}

bool DialogFocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || window == m_main || window->windowType() != Qt::Dialog)
        return false;
    QWidget *owner = window->parentWidget();
    m_back = owner ? owner->window() : m_main;
    // After the dialog's caller has gone on: it may show the next dialog, which keeps the keys.
    if (!m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, &DialogFocusReturn::giveBack);
    }
    return false;
}

void DialogFocusReturn::giveBack()
{
    m_pending = false;
    if (QApplication::activeWindow() || QApplication::activeModalWidget())
        return;
    QWidget *back = m_back && m_back->isVisible() && !m_back->isMinimized() ? m_back.data() : m_main;
    if (back->isVisible() && !back->isMinimized())
        back->activateWindow();
}
