/** @file CommandRegistry.cpp */
#include "CommandRegistry.h"

#include <QAction>
#include <QMenu>

// The key copies id's characters, so the pointer need not outlive the call; insert replaces any
// action already held under that key.
void CommandRegistry::add(const char *id, QAction *action) { m_actions.insert(QByteArray(id), action); }

QAction *CommandRegistry::action(const char *id) const { return m_actions.value(QByteArray(id)); }

QMenu *CommandRegistry::menu(const char *id) const
{
    QAction *item = action(id);
    return item ? item->menu() : nullptr;
}

// A linear walk over the hash; an action held under two ids gives whichever the hash's order
// visits first.
QByteArray CommandRegistry::idOf(const QAction *action) const
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (it.value() == action)
            return it.key();
    return {};
}
