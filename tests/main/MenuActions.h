/** @file MenuActions.h
 *  The main window's menus and commands found by their ids (CommandIds.h), and a command
 *  triggered as a click on it would. */
#pragma once

#include "main/CommandIds.h"
#include "main/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace MenuActions {

/// The command, menu or toolbar button registered under id, or null.
inline QAction *command(frmMain &w, const char *id) { return w.commands().action(id); }

/// The menu registered under id, or null.
inline QMenu *menuOf(frmMain &w, const char *id) { return w.commands().menu(id); }

/// The command registered under id when it sits in menu, else null: where it sits matters too.
inline QAction *itemOf(frmMain &w, QMenu *menu, const char *id)
{
    QAction *item = command(w, id);
    return menu && item && menu->actions().contains(item) ? item : nullptr;
}

/// Triggers the command registered under id; the test fails when there is none.
inline void trigger(frmMain &w, const char *id)
{
    QAction *a = command(w, id);
    QVERIFY2(a, id);
    a->trigger();
}

} // namespace MenuActions
