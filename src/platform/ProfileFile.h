/** @file ProfileFile.h
 *  Reading and writing section/key/value profile files held in code page 936, with the rules of
 *  the classic profile-string services: names match without regard to case, blanks around names
 *  and values do not count, one pair of enclosing double quotes is removed from a value. */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/// A profile file read and parsed once, for a run of key reads (a large file read again for every
/// key took minutes). Reads through it follow exactly the rules of ReadProfileString.
class ProfileView
{
public:
    /// An absent or unreadable file (or one that is not a regular file) reads as empty.
    explicit ProfileView(const QString &file);
    QString read(const QString &section, const QString &key, qint16 size) const;

private:
    /// Case-folded section name -> case-folded key name -> raw value; only the first section of a
    /// name and the first key of a name in it count, as they do when the file is searched.
    QHash<QString, QHash<QString, QByteArray>> m_sections;
};

/// The value of key in section of file, cut to size - 1 bytes of code page 936 (never inside a
/// double-byte character). "" for an absent file, section or key, an empty value, or size <= 1.
QString ReadProfileString(const QString &section, const QString &key, qint16 size, const QString &file);
/// The same read from a file parsed beforehand.
QString ReadProfileString(const QString &section, const QString &key, qint16 size, const ProfileView &view);

/// Sets key in section of file to value, creating the file and the section when missing; every
/// other line of the file is kept byte for byte. Nonzero on success, 0 when nothing was written
/// (the old file is then intact). Names and values that would not survive as one line
/// (line breaks, NUL, a key holding '=' or looking like a section header or comment) are refused.
qint32 WriteProfileString(const QString &section, const QString &key, const QString &value, const QString &file);
