/** @file CheckCommandLine.h
 *  "ZorEditor --check FOLDER_OR_FILE... [--hints]": the script check without a window, for a
 *  commit hook. One finding a line, "file:line: 错误: message", the file's name by its own bytes
 *  (quoted where it holds control characters, see FileNameForOutput); exit status 2 when something
 *  could not be read or a limit left files unchecked, else 1 when an error was found, else 0. */
#pragma once

#include <QStringList>

#include <cstdio>

namespace CheckCommandLine {

/// Whether the command line asks for the check (its first argument is "--check").
bool isAsked(int argc, char *argv[]);
/// Runs the check of the arguments after "--check"; gives the exit status.
int run(const QStringList &arguments, std::FILE *out, std::FILE *err);
/// The whole command line's run: the arguments' bytes taken as file names, printed to the
/// standard output and error streams. A QCoreApplication must exist.
int run(int argc, char *argv[]);

} // namespace CheckCommandLine
