/** @file WholeFileWriter.cpp
 *  Writing a file whole or not at all. */
#include "WholeFileWriter.h"

#include "RegularFile.h"

bool WriteWholeFile(const QString &path, const QByteArray &bytes) { return WriteRegularFile(path, bytes).ok(); }
