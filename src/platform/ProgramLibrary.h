/** @file ProgramLibrary.h
 *  The program's own libraries that load on first use (parts most sessions never need, with the
 *  large libraries only they use), found beside the executable or where an installed copy keeps them. */
#pragma once

#include <QString>
#include <QStringList>

class QObject;

/// The folders a program library is looked for in, in order: the executable's folder,
/// "../lib/zoreditor" from it (an installed copy), then the application's library paths.
QStringList ProgramLibraryFolders();

/// The root object of the program library name ("zoreditor-sound" for libzoreditor-sound.so),
/// loaded on the first call and kept for the rest of the process; nullptr when it cannot be
/// loaded, with the reason in *error.
QObject *ProgramLibraryInstance(const QString &name, QString *error = nullptr);
