/** @file WholeFileWriter.cpp
 *  Writing a file whole or not at all. */
#include "WholeFileWriter.h"

#include <QSaveFile>

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile commits even when the disk took only part of the bytes while flushing (a short
    // write is not reported as an error), so the flushed size is checked before the old file goes.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
