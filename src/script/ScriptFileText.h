/** @file ScriptFileText.h
 *  The text of a script file that is not open, as opening it would read it, in the UTF-8 the
 *  reading takes. */
#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QString>

/// The UTF-8 text of a script file's bytes, by the encoding rule of opening.
QByteArray scriptTextOf(const QByteArray &fileBytes);
/// Reads a regular file and gives its UTF-8 text.
FileProblem readScriptFile(const QString &path, QByteArray &utf8);
