/** @file StateFolder.h
 *  The user's private folder for what the program keeps between runs of its own making: save
 *  journals and copies of unsaved documents. $XDG_STATE_HOME/ZorEditor, by default
 *  ~/.local/state/ZorEditor (Qt 6.4 names no such location), readable by the user alone. */
#pragma once

#include <QString>

/// The folder, made with mode 0700 where missing; "" when it cannot be made or is not the user's
/// own private folder (a link, another owner), so that nothing private is written elsewhere.
QString StateFolder();
/// A folder inside it (same rules), "" when it cannot be had.
QString StateSubfolder(const QString &name);
/// Where the folder (or the folder name inside it) is, whether or not it can be used; "" when
/// neither XDG_STATE_HOME nor HOME names a place.
QString StateFolderPath(const QString &name = QString());
/// Why the folder (or the folder name inside it) cannot be used, in the user's language; "" when
/// it can.
QString StateFolderProblem(const QString &name = QString());
