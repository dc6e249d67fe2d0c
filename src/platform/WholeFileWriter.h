/** @file WholeFileWriter.h
 *  Writing a program file (profile file, deployed file) whole or not at all. */
#pragma once

#include <QByteArray>
#include <QString>

/// Writes bytes as the whole file at path the way documents are saved (WriteRegularFile); false
/// when anything failed, the old content then being kept.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);
