/** @file ProgramFolder.h
 *  The folder of the running executable, where the carried files are written and read. */
#pragma once

#include <QString>

/// The program folder, without a trailing separator.
QString ProgramFolder();
/// Points the program folder elsewhere (tests); an empty path restores the executable's folder.
void SetProgramFolder(const QString &path);
