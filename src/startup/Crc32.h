/** @file Crc32.h
 *  The CRC-32 checksum that start-up compares a deployed file against its carried copy with. */
#pragma once

#include <QByteArray>
#include <QString>

/// The standard CRC-32 (zlib's crc32) of all bytes.
quint32 BytesCRC32(const QByteArray &bytes);

/// 0 when no file of that name exists; otherwise BytesCRC32 of the file's bytes followed by one
/// zero byte. Throws std::runtime_error when the file exists but cannot be read (a folder of that
/// name counts as unreadable).
quint32 FileCRC32(const QString &path);
