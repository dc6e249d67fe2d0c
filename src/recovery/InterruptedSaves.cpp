/** @file InterruptedSaves.cpp
 *  Putting right interrupted saves at start. */
#include "InterruptedSaves.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "platform/StateFolder.h"
#include "prompt/UserPrompt.h"

namespace {

// The journal holds the file name as raw bytes; they are turned back into a path and then into the
// form shown in messages.
QString shown(const SaveJournal &j) { return FileNameForDisplay(FileNameFromBytes(j.file)); }

} // namespace

QList<SaveJournal> RecoverInterruptedSaves()
{
    QList<SaveJournal> toOpen;
    QStringList setAside;
    // Journals that cannot be read are set aside by name; they are reported once, before the
    // readable ones are dealt with.
    QList<SaveJournal> journals = UnfinishedSaveJournals(&setAside);
    if (!setAside.isEmpty())
        UserPrompt::current().message(
            QStringLiteral("%1 个保存日志无法读取 (已损坏或不完整), 无法据此恢复中断的保存.\r\n"
                           "它们已改名保留在 %2:\r\n    %3\r\n确认不需要后可以删除.")
                .arg(setAside.size())
                .arg(StateSubfolder(QStringLiteral("journal")), setAside.join(QStringLiteral("\r\n    "))),
            QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Warning);
    for (SaveJournal &j : journals) {
        // A replacing save does not write into the file itself, so only its leftover temporary
        // file is removed, and the journal after it.
        if (j.kind == SaveJournal::Kind::Replace) {
            RemoveSaveLeftover(j);
            j.remove();
            continue;
        }
        switch (JudgeInterruptedWrite(j)) {
        case InterruptedWrite::Untouched:
        // Here the file needs nothing, so only the journal goes.
        case InterruptedWrite::Complete: j.remove(); break;
        case InterruptedWrite::Partial: {
            // The whole content being saved is written again from the journal's newBytes.
            const FileWriteResult written = WriteRegularFile(FileNameFromBytes(j.file), j.newBytes);
            if (written.ok()) {
                // The journal is removed only after a successful write. On failure it stays, so
                // the next start tries again.
                j.remove();
                UserPrompt::current().message(
                    QStringLiteral("上次保存文件 %1 时程序被中断, 文件只写了一部分.\r\n现已把这次保存的内容完整写入.")
                        .arg(shown(j)),
                    QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Information);
            } else {
                UserPrompt::current().message(
                    QStringLiteral("上次保存文件 %1 时程序被中断, 文件只写了一部分, 现在仍无法写入:\r\n%2\r\n"
                                   "保存的内容留待下次启动时再恢复.")
                        .arg(shown(j), DescribeWriteResult(written)),
                    QStringLiteral("恢复保存"), QMessageBox::Ok, QMessageBox::Warning);
            }
            break;
        }
        case InterruptedWrite::Changed: {
            const auto answer = UserPrompt::current().question(
                QStringLiteral("上次保存文件 %1 时程序被中断, 此后这个文件又有改动 (或已不在原处).\r\n"
                               "是否在新文档中打开当时要保存的内容? 文件本身保持不变.\r\n"
                               "选 \"否\" 则留待下次启动时再问.")
                    .arg(shown(j)),
                QStringLiteral("恢复保存"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes,
                QMessageBox::No);
            // Yes hands the journal to the caller, which opens the content and removes the
            // journal; No or Esc keeps it, so the question comes again at the next start.
            if (answer == QMessageBox::Yes)
                toOpen << j;
            break;
        }
        }
    }
    return toOpen;
}
