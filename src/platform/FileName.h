/** @file FileName.h
 *  File names as the exact bytes the file system holds. A name that is not valid UTF-8 (a GBK name
 *  from a Windows archive) keeps each byte that does not decode as U+DC00 + its value, a lone
 *  surrogate that no valid name decodes to, so that the name reaches the file system unchanged. */
#pragma once

#include <QByteArray>
#include <QString>

/// The bytes of path's name in the file system.
QByteArray FileNameBytes(const QString &path);
/// The name for bytes of the file system; every byte sequence survives FileNameBytes unchanged.
QString FileNameFromBytes(const QByteArray &bytes);
/// Whether path carries U+FFFD, the mark a decoder leaves where it dropped a name's bytes: such a
/// path names some other file than the one it came from.
bool FileNameLostBytes(const QString &path);
/// The name as a person reads it: each part between "/" that is not UTF-8 shown as code page 936
/// text (a GBK name from a Windows archive), with U+FFFD where even that has no character.
QString FileNameForDisplay(const QString &path);
/// The name with every symbolic link, "." and ".." resolved, by its bytes; empty when path does not
/// exist.
QString CanonicalFileName(const QString &path);
/// The name for a line of text output (the check's command line): its bytes as the file system
/// holds them, so that a GBK name stays GBK for a terminal in that locale and for a tool that opens
/// the path. A name holding a control character, '"' or '\' comes in double quotes with C escapes
/// ("a\nb.txt", "\033]0;x\007.txt"), as git quotes names: it can neither break the line nor
/// reach the terminal as a command.
QByteArray FileNameForOutput(const QString &path);
/// Text for a line of output with its control characters written as C escapes ("\033"): text
/// read from a file cannot break the line or reach the terminal as a command either.
QByteArray ControlCharactersEscaped(const QByteArray &utf8);
/// The process's working folder by its exact bytes.
QString CurrentFolder();
/// path as an absolute name: a relative one is taken against folder (the working folder when
/// empty); "." parts and doubled slashes go, and "name/.." goes only where name is a real folder
/// (through a symbolic link, ".." leads elsewhere than the text says, so it is kept). The name's
/// bytes are kept.
QString AbsoluteFileName(const QString &path, const QString &folder = QString());
