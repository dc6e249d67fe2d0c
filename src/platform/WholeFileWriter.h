/** @file WholeFileWriter.h
 *  Writing a file so that the old one is replaced only by a complete new one. */
#pragma once

#include <QByteArray>
#include <QString>

/// Writes bytes to path through a file beside it that replaces the old one only once it is whole;
/// false (and the old file untouched) when anything fails, including a write the disk took in part.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);
