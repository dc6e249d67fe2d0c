/** @file MenuActions.h
 *  The main window's menus and commands found by their captions, and a command triggered as a
 *  click on it would. */
#pragma once

#include "frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace MenuActions {

/// The command captioned `caption` in `menu`, or null (also when there is no menu).
inline QAction *itemOf(QMenu *menu, const QString &caption)
{
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

/// The menu bar's menu titled `title`, or null.
inline QMenu *menuOf(frmMain &w, const QString &title)
{
    for (QAction *a : w.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

/// A menu bar title, or a command of one of its menus, by its caption; null when none has it.
inline QAction *menuAction(frmMain &w, const QString &caption)
{
    for (QAction *menu : w.menuBar()->actions()) {
        if (menu->text() == caption)
            return menu;
        if (menu->menu())
            if (QAction *item = itemOf(menu->menu(), caption))
                return item;
    }
    return nullptr;
}

/// Triggers the command captioned `caption`; the test fails when the menus have none.
inline void trigger(frmMain &w, const QString &caption)
{
    QAction *a = menuAction(w, caption);
    QVERIFY2(a, qPrintable(caption));
    a->trigger();
}

} // namespace MenuActions
