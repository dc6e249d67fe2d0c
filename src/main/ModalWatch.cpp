/** @file ModalWatch.cpp
 *  Watching the open modal dialog for its end. */
#include "ModalWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

bool ModalWatch::modalOpen()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (modal != m_modal) {
        if (m_modal) {
            m_modal->removeEventFilter(this);
            disconnect(m_modal, &QObject::destroyed, this, nullptr);
        }
        m_modal = modal;
        modal->installEventFilter(this);
        // A dialog deleted while still shown is closed too.
        connect(modal, &QObject::destroyed, this, &ModalWatch::closed, Qt::QueuedConnection);
    }
    return true;
}

bool ModalWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_modal && event->type() == QEvent::Hide) {
        m_modal->removeEventFilter(this);
        disconnect(m_modal, &QObject::destroyed, this, nullptr);
        m_modal = nullptr;
        // After the dialog's own caller has taken its answer and gone on.
        QMetaObject::invokeMethod(this, &ModalWatch::closed, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
