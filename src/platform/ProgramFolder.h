/** @file ProgramFolder.h
 *  The program folder, where the carried files are written and read: the folder of the running
 *  executable, or, for an installed copy (whose folder belongs to the package and is not the
 *  user's to write), the user's data folder. */
#pragma once

#include <QString>

/// The name of the file that the install puts beside the executable to mark an installed copy.
extern const char InstalledMarkerName[];

/// The program folder, without a trailing separator.
QString ProgramFolder();
/// The folder of the running executable, without a trailing separator (the override, in tests).
QString ExecutableFolder();
/// Whether the running executable is an installed copy: its folder holds the install marker.
bool IsInstalledCopy();
/// Points the program folder (and the executable's) elsewhere (tests); an empty path restores them.
void SetProgramFolder(const QString &path);
