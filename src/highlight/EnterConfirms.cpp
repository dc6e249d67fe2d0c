/** @file EnterConfirms.cpp
 *  Enter in an editable combo box presses the dialog's default button. */
#include "EnterConfirms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QPushButton>

EnterConfirms::EnterConfirms(QComboBox *box, QPushButton *button) : QObject(box), m_box(box), m_button(button) {}

void EnterConfirms::install(QComboBox *box, QPushButton *button)
{
    box->installEventFilter(new EnterConfirms(box, button));
}

bool EnterConfirms::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // An open list or completion takes Enter to pick its entry.
    const QCompleter *completer = m_box->completer();
    if (m_box->view()->isVisible() || (completer && completer->popup() && completer->popup()->isVisible()))
        return false;
    m_button->click();
    return true;
}
