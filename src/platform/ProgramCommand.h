/** @file ProgramCommand.h
 *  Comparing open commands by the program they run rather than by how they name it. */
#pragma once

#include <QString>

/// command ("<program> %1" or "<program>") with its program as the file it runs: looked up on the
/// PATH where it names no folder, links followed. A program that cannot be found stays as written.
QString ResolvedCommand(const QString &command);
