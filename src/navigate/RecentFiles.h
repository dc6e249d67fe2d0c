/** @file RecentFiles.h
 *  The files last opened or saved, newest first, kept in the per-user settings. */
#pragma once

#include <QStringList>

class RecentFiles
{
public:
    static constexpr int Capacity = 10;

    /// The list as stored.
    static QStringList list();
    /// Puts a path first, in its absolute form (removing older entries of the same file under
    /// any name), and keeps the newest Capacity.
    static void add(const QString &path);
    static void remove(const QString &path);
};
