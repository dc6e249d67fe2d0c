/** @file DurableFile.h
 *  Files of our own that must survive a crash or a power cut whole or not at all: a save's
 *  journal, a recovery copy. Each is written under a passing name, synced and renamed into place,
 *  so that a reader never meets half of one. */
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

/// Writes pieces, one after the other, as the file at path: first as path + ".part" (mode 0600;
/// a part that is there already is written over unless exclusive), synced, then renamed onto path.
/// syncFolder also syncs the folder, so that the name itself survives a power cut. False when it
/// could not be written, with *error (when given) set to the system's error number; no part then
/// remains.
bool WriteFileDurably(const QString &path, std::initializer_list<QByteArray> pieces, bool exclusive, bool syncFolder,
                      int *error = nullptr);

/// Removes the file at path, named by its exact bytes; nothing when there is none.
void RemoveDurableFile(const QString &path);

/// Whether the process numbered pid is gone (no such process); false for a process that runs,
/// also one of another user.
bool ProcessNumberIsGone(qint64 pid);

/// Whether the disk holding folder has no room left for this user.
bool DiskIsFull(const QString &folder);
