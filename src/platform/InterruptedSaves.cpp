/** @file InterruptedSaves.cpp
 *  Putting right interrupted saves at start. */
#include "InterruptedSaves.h"

#include "FileName.h"
#include "RegularFile.h"
#include "StateFolder.h"
#include "UserPrompt.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const SaveJournal &j) { return FileNameForDisplay(FileNameFromBytes(j.file)); }

qint64 nanoseconds(const struct timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

/// File systems that keep times in steps of up to two seconds (FAT) may show a change a little
/// before the moment it was made.
constexpr qint64 TimeStepNs = 2000000000;

void removeLeftover(const SaveJournal &j)
{
    // Only a file a save of j.file would have made beside it, of this user, with no other name.
    struct stat st;
    if (IsTemporaryNameOf(j.temp, j.file) && ::lstat(j.temp.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid() && st.st_nlink == 1)
        ::unlink(j.temp.constData());
}

InterruptedWrite judge(const SaveJournal &j)
{
    struct stat st;
    if (::stat(j.file.constData(), &st) != 0 || quint64(st.st_dev) != j.device || quint64(st.st_ino) != j.inode
        || !S_ISREG(st.st_mode))
        return InterruptedWrite::Changed; // gone, or another file in its place
    // What the interrupted write can have left: the file as it was, or changed after the journal
    // was made, at one of the sizes the write passes through (the old, the room reserved, the new).
    const qint64 size = st.st_size, newSize = j.newBytes.size();
    const bool asBefore = size == j.size && nanoseconds(st.st_mtim) == j.mtimeNs;
    const bool changedSinceJournal = nanoseconds(st.st_ctim) >= j.journalChangedNs - TimeStepNs;
    const bool sizeOfTheWrite = size == j.size || size == qMax(j.size, newSize) || size == newSize;
    const bool leftByTheWrite = changedSinceJournal && sizeOfTheWrite
                                && (nanoseconds(st.st_mtim) >= j.journalChangedNs - TimeStepNs
                                    || nanoseconds(st.st_mtim) == j.mtimeNs);
    if (!j.oldKnown) {
        // A file this user may write but not read: told by its size and times alone.
        if (asBefore && !changedSinceJournal)
            return InterruptedWrite::Untouched;
        return leftByTheWrite ? InterruptedWrite::Partial : InterruptedWrite::Changed;
    }
    QByteArray now;
    if (ReadRegularFile(FileNameFromBytes(j.file), now) != FileProblem::None)
        return InterruptedWrite::Changed;
    const InterruptedWrite found = ClassifyInterruptedWrite(now, j.oldBytes, j.newBytes);
    // Bytes that look cut off are written over only where the write itself can have cut them.
    if (found == InterruptedWrite::Partial && !leftByTheWrite)
        return InterruptedWrite::Changed;
    return found;
}

} // namespace

QList<SaveJournal> RecoverInterruptedSaves()
{
    QList<SaveJournal> toOpen;
    QStringList setAside;
    QList<SaveJournal> journals = UnfinishedSaveJournals(&setAside);
    if (!setAside.isEmpty())
        UserPrompt::current().message(
            QStringLiteral("%1 个保存日志无法读取 (已损坏或不完整), 无法据此恢复中断的保存.\r\n"
                           "它们已改名保留在 %2:\r\n    %3\r\n确认不需要后可以删除.")
                .arg(setAside.size())
                .arg(StateSubfolder(QStringLiteral("journal")), setAside.join(QStringLiteral("\r\n    "))),
            QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Warning);
    for (SaveJournal &j : journals) {
        if (j.kind == SaveJournal::Kind::Replace) {
            removeLeftover(j);
            j.remove();
            continue;
        }
        switch (judge(j)) {
        case InterruptedWrite::Untouched:
        case InterruptedWrite::Complete:
            j.remove();
            break;
        case InterruptedWrite::Partial: {
            const FileWriteResult written = WriteRegularFile(FileNameFromBytes(j.file), j.newBytes);
            if (written.ok()) {
                j.remove();
                UserPrompt::current().message(
                    QStringLiteral("上次保存文件 %1 时程序被中断, 文件只写了一部分.\r\n现已把这次保存的内容完整写入.").arg(shown(j)),
                    QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Information);
            } else {
                UserPrompt::current().message(
                    QStringLiteral("上次保存文件 %1 时程序被中断, 文件只写了一部分, 现在仍无法写入:\r\n%2\r\n"
                                   "保存的内容留待下次启动时再恢复.").arg(shown(j), DescribeWriteResult(written)),
                    QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Warning);
            }
            break;
        }
        case InterruptedWrite::Changed: {
            const auto answer = UserPrompt::current().question(
                QStringLiteral("上次保存文件 %1 时程序被中断, 此后这个文件又有改动 (或已不在原处).\r\n"
                               "是否在新文档中打开当时要保存的内容? 文件本身保持不变.\r\n"
                               "选 \"否\" 则留待下次启动时再问.").arg(shown(j)),
                QStringLiteral("恢复保存"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                QMessageBox::Yes, QMessageBox::No);
            if (answer == QMessageBox::Yes)
                toOpen << j;
            break;
        }
        }
    }
    return toOpen;
}
