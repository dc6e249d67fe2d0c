/** @file RecoveryStore.h
 *  Copies of documents with unsaved changes, kept in the private state folder so that a crash, a
 *  power cut or a kill loses nothing: each copy is one file holding a short record (whose document,
 *  the file's identity when it was loaded, the caret, when, which process) and the editor's own
 *  UTF-8 text, so that characters code page 936 cannot hold survive too. */
#pragma once

#include "platform/FileStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

struct RecoveryRecord {
    QString key;        ///< the copy's name in the folder, unique to its process and document
    QByteArray process; ///< the identity of the process that wrote it
    QString file;       ///< the document's file; "" for an untitled document
    QString caption;    ///< the document's name as shown (the untitled name)
    FileStamp disk;     ///< the file as it was loaded or last saved; not existing when there was none
    qint64 caret = 0;
    qint64 firstVisibleLine = 0;
    QDateTime time;
    QVector<qint64> fileBytes; ///< positions of private-range characters that stand for file bytes
    qint64 textLength = 0;
};

namespace RecoveryStore {

/// The folder, "" when the state folder cannot be had.
QString folder();
/// Where the folder is, whether or not it can be used (to name it in a message).
QString folderPath();
/// Why no copy can be written now, in the user's language (the folder cannot be used, or its
/// disk is full); "" when copies can be written.
QString problem();
/// The cause of a failed write() in the user's language, from the error it reported.
QString describeWriteError(int error);
/// A key for a document of this process.
QString keyFor(const QString &documentTag);
/// Writes the copy in one step (a complete file renamed into place, its data synced first); the
/// caller's thread is held for the whole write, so it is meant for a worker thread.
/// False when it could not be written, with *error (when given) set to the errno.
bool write(const RecoveryRecord &record, const QByteArray &utf8, int *error = nullptr);
/// Removes a copy; nothing when there is none.
void remove(const QString &key);
/// The copies whose process is gone, oldest first (records only). A copy that cannot be read and
/// whose process is gone is renamed to "<name>.unreadable" beside the others, and that name is
/// added to setAside.
QList<RecoveryRecord> orphaned(QStringList *setAside = nullptr);
/// The text of a copy; false when it cannot be read whole.
bool readText(const RecoveryRecord &record, QByteArray &utf8);

} // namespace RecoveryStore
