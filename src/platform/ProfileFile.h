/** @file ProfileFile.h
 *  Reading and writing section/key/value profile files held in code page 936, with the rules of
 *  the classic profile-string services: names match without regard to case, blanks around names
 *  and values do not count, one pair of enclosing double quotes is removed from a value. */
#pragma once

#include <QString>

/// The value of key in section of file, cut to size - 1 bytes of code page 936 (never inside a
/// double-byte character). "" for an absent file, section or key, an empty value, or size <= 1.
QString ReadProfileString(const QString &section, const QString &key, qint16 size, const QString &file);

/// Sets key in section of file to value, creating the file and the section when missing; every
/// other line of the file is kept byte for byte. Nonzero on success, 0 when nothing was written
/// (the old file is then intact). Names and values that would not survive as one line
/// (line breaks, NUL, a key holding '=' or looking like a section header or comment) are refused.
qint32 WriteProfileString(const QString &section, const QString &key, const QString &value, const QString &file);
