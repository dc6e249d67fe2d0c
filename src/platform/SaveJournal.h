/** @file SaveJournal.h
 *  The journal that makes a save survive a kill at any moment. Before a file is rewritten in place
 *  its old bytes and the new content are written, synced, into the private state folder; before a
 *  replacing save makes its temporary file, that file's name is. The journal goes away when the
 *  save is done, so one that is still there at the next start tells of an interrupted save. */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct SaveJournal {
    enum class Kind { InPlace, Replace };
    Kind kind = Kind::InPlace;
    QByteArray process; ///< the identity of the process that saved
    QByteArray file;    ///< the file's name bytes
    QByteArray temp;    ///< a replace's temporary file
    // The file before the write.
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool oldKnown = false; ///< false for a file this user may write but not read
    QByteArray oldBytes;
    QByteArray newBytes;
    QString path; ///< where the journal itself is, once written or read
    /// When the journal itself last changed (read back): it was made before the write began, so
    /// a file our interrupted write touched changed after it. The time of a file's last change
    /// cannot be set, not even by a journal's forger.
    qint64 journalChangedNs = 0;

    /// Writes the journal completely and durably (written under a passing name, synced, renamed,
    /// folder synced). False with errno set when it could not be written; nothing then remains.
    bool write();
    /// Removes the journal (a save that ended, or a journal dealt with).
    void remove();
};

/// The complete journals in the state folder whose process is gone. Parts of journals that a
/// killed process did not finish are removed on the way; a journal that cannot be read and whose
/// process is gone is renamed to "<name>.unreadable" beside the others, and that name is added to
/// setAside.
QList<SaveJournal> UnfinishedSaveJournals(QStringList *setAside = nullptr);

/// Whether temp is a name a replacing save of file makes: "<file>.<random>.tmp" beside it.
bool IsTemporaryNameOf(const QByteArray &temp, const QByteArray &file);

/// What an interrupted in-place write left, judged from the file's bytes now.
enum class InterruptedWrite {
    Untouched, ///< still the old bytes
    Complete,  ///< already the new content
    Partial,   ///< exactly a prefix of the new content over the old bytes: our own write, cut off
    Changed,   ///< something else: the file was changed since
};
InterruptedWrite ClassifyInterruptedWrite(const QByteArray &now, const QByteArray &oldBytes, const QByteArray &newBytes);

/// Removes what an interrupted replacing save left beside its file: the temporary file of that
/// name, of this user, with no other name; nothing else.
void RemoveSaveLeftover(const SaveJournal &journal);
/// What an interrupted in-place write left in its file now: Changed where the file is gone,
/// another file took its place, or the bytes cannot be the write's own (judged by size and times
/// for a file this user may write but not read).
InterruptedWrite JudgeInterruptedWrite(const SaveJournal &journal);
