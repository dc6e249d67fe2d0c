/** @file Crc32.cpp
 *  CRC-32 of byte arrays and files, by zlib. */
#include "Crc32.h"

#include "platform/RegularFile.h"

#include <stdexcept>

#include <zlib.h>

quint32 BytesCRC32(const QByteArray &bytes)
{
    const uLong initial = crc32_z(0L, Z_NULL, 0);
    return static_cast<quint32>(
        crc32_z(initial, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<z_size_t>(bytes.size())));
}

quint32 FileCRC32(const QString &path)
{
    if (KindOfFile(path) == FileKind::Missing)
        return 0;
    QByteArray bytes;
    if (ReadRegularFile(path, bytes) != FileProblem::None)
        throw std::runtime_error("cannot read as a regular file: " + path.toStdString());
    // The stored checksums were taken over a buffer one byte longer than the file.
    bytes.append('\0');
    return BytesCRC32(bytes);
}
