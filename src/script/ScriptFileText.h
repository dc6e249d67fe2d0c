/** @file ScriptFileText.h
 *  The text of a script file that is not open, as opening it would read it (code page 936, or the
 *  encoding its bytes tell without asking), in the UTF-8 the reading takes; and the bytes of such
 *  a file again after a change, in its own encoding. */
#pragma once

#include "platform/EncodingDetector.h"
#include "platform/RegularFile.h"
#include "ScriptReading.h"

#include <QByteArray>
#include <QString>

/// The UTF-8 text of a script file's bytes, by the encoding rule of opening; encoding (when
/// given) tells which it was.
QByteArray scriptTextOf(const QByteArray &fileBytes, FileEncoding *encoding = nullptr);
/// Reads a regular file and gives its UTF-8 text.
FileProblem readScriptFile(const QString &path, QByteArray &utf8, FileEncoding *encoding = nullptr);
/// The reading of a script file's bytes: readScript() of scriptTextOf(fileBytes), without the
/// whole text decoded where the file is code page 936.
ScriptReading scriptReadingOf(const QByteArray &fileBytes);
/// Reads a regular file and gives its reading; bytes is room for the file's bytes, reused from
/// file to file by a reader of many.
FileProblem readScriptFileReading(const QString &path, ScriptReading &reading, QByteArray &bytes);
/// The bytes of a file in encoding for a UTF-8 text (a byte-order mark put back where the encoding
/// has one); code page 936 text comes back byte for byte where it was not changed.
QByteArray scriptFileBytes(const QByteArray &utf8, FileEncoding encoding);
