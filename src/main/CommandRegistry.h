/** @file CommandRegistry.h
 *  The main window's menus and commands by id (CommandIds.h): registered where they are built,
 *  found there by the features that add to a menu or run a command, and by the tests. */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>

class QAction;
class QMenu;

class CommandRegistry
{
public:
    /// Registers action under id; an id names one command, so a second registration replaces it.
    void add(const char *id, QAction *action);
    /// The command or menu bar item registered under id, or null.
    QAction *action(const char *id) const;
    /// The menu of the item registered under id, or null.
    QMenu *menu(const char *id) const;
    /// The id action is registered under; empty when it has none.
    QByteArray idOf(const QAction *action) const;

private:
    QHash<QByteArray, QPointer<QAction>> m_actions;
};
