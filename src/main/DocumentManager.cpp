/** @file DocumentManager.cpp
 *  Loading, opening, reloading and saving documents; recovery and the last session at start. */
#include "DocumentManager.h"

#include "DiskWatch.h"
#include "DocumentRecovery.h"
#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "recovery/InterruptedSaves.h"
#include "ModalWatch.h"
#include "recovery/RecoveryStore.h"
#include "platform/RegularFile.h"
#include "ScriptNavigation.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"
#include "mCommonDialog.h"
#include "highlight/modHighlighter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {

/// Something is at path that a document could be read from; what is not a regular file is then
/// refused by the load with its reason.
bool isOpenable(const QString &path)
{
    const FileKind kind = KindOfFile(path);
    return kind != FileKind::Missing && kind != FileKind::Folder;
}

} // namespace

DocumentManager::DocumentManager(frmMain *main) : QObject(main), m_main(main), m_modalWatch(new ModalWatch(this))
{
    connect(m_modalWatch, &ModalWatch::closed, this, &DocumentManager::openWaiting);
}

void DocumentManager::openInterruptedSaves()
{
    // The content that a killed save was writing, where its file changed since: beside the file,
    // as a new document with that content, for the person to save where they choose.
    for (SaveJournal &journal : RecoverInterruptedSaves()) {
        if (frmDoc *doc = loadDoc(QStringLiteral("新建脚本"))) {
            doc->sciMain->LoadBytes(journal.newBytes);
            journal.remove();
        }
    }
}

void DocumentManager::offerRecovery()
{
    QStringList setAside;
    const QList<RecoveryRecord> copies = RecoveryStore::orphaned(&setAside);
    if (!setAside.isEmpty())
        UserPrompt::current().message(QStringLiteral("%1 个恢复副本无法读取 (已损坏或不完整), 无法恢复.\r\n"
                                                     "它们已改名保留在 %2:\r\n    %3\r\n确认不需要后可以删除.")
                                          .arg(setAside.size())
                                          .arg(RecoveryStore::folder(), setAside.join(QStringLiteral("\r\n    "))),
                                      QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
    if (copies.isEmpty())
        return;
    QStringList names;
    for (const RecoveryRecord &r : copies)
        names << QStringLiteral("    %1    (%2)")
                     .arg(FileNameForDisplay(r.file.isEmpty() ? r.caption : r.file),
                          r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const auto answer = UserPrompt::current().choice(
        QStringLiteral("上次程序没有正常结束, 以下文档有未保存的修改:\r\n%1\r\n\r\n"
                       "是否恢复? 恢复的文档显示为已修改, 磁盘上的文件在保存之前不会改动.\r\n"
                       "按 Esc 暂不处理, 下次启动时再问; 只有 \"丢弃\" 会删除这些副本.")
            .arg(names.join(QStringLiteral("\r\n"))),
        QStringLiteral("恢复未保存的文档"),
        {{QMessageBox::Yes, QStringLiteral("全部恢复(&R)")},
         {QMessageBox::Discard, QStringLiteral("丢弃(&D)")},
         {QMessageBox::Cancel, QStringLiteral("以后再说(&L)")}},
        QMessageBox::Question, QMessageBox::Yes, QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) {
        for (const RecoveryRecord &r : copies)
            RecoveryStore::remove(r.key);
    } else if (answer == QMessageBox::Yes) {
        for (const RecoveryRecord &r : copies) {
            // One window per file: of two copies of one file (two runs that were killed), the
            // newer takes the file's window and the older comes back as an untitled document.
            const bool newerCopy = std::any_of(copies.cbegin(), copies.cend(), [&r](const RecoveryRecord &other) {
                return &other != &r && other.time >= r.time && !r.file.isEmpty() && SameFile(other.file, r.file)
                    && (other.time > r.time || &other > &r);
            });
            restoreDoc(r, newerCopy);
        }
        if (frmDoc *doc = m_main->ActiveForm())
            m_main->focusDocument(doc); // typing goes on where the question interrupted
    }
}

bool DocumentManager::restoreDoc(const RecoveryRecord &record, bool untitled)
{
    QByteArray utf8;
    if (!RecoveryStore::readText(record, utf8)) {
        UserPrompt::current().message(
            QStringLiteral("无法读取 %1 的恢复副本, 副本保留在 %2.")
                .arg(FileNameForDisplay(record.file.isEmpty() ? record.caption : record.file), RecoveryStore::folder()),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    frmDoc *doc = nullptr;
    // The file as it is on disk is what undo goes back to; the file itself stays untouched.
    // A file that has a window already keeps it: this copy comes back untitled.
    const bool ownsFile = !untitled && !record.file.isEmpty() && !documentOf(record.file);
    if (ownsFile && isOpenable(record.file))
        doc = loadDoc(record.file);
    if (!doc) {
        doc = loadDoc(QStringLiteral("新建脚本"));
        if (!doc)
            return false;
        if (ownsFile) {
            doc->strFile = record.file;
            doc->Caption(record.file);
            ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(record.file));
            m_main->setTabCaption(doc, FileNameForDisplay(QFileInfo(record.file).fileName()));
        }
    }
    doc->sciMain->ReplaceAllUtf8(utf8);
    doc->sciMain->SetFileBytePositions(record.fileBytes);
    doc->sciMain->SendEditor(QsciScintillaBase::SCI_GOTOPOS, long(record.caret));
    doc->sciMain->SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, long(record.firstVisibleLine));
    // A later save compares the file with what the copy's document had loaded.
    if (doc->strFile == record.file)
        doc->DiskStamp = doc->SeenStamp = record.disk;
    m_main->Recovery()->adopt(doc, record.key);
    m_main->Recovery()->copySoon(doc);
    return true;
}

void DocumentManager::reopenLastSession()
{
    const LastSession session = LastSession::load();
    QStringList gone;
    frmDoc *active = nullptr;
    for (int i = 0; i < session.documents.size(); ++i) {
        const LastSession::Document &d = session.documents.at(i);
        if (!isOpenable(d.file)) {
            gone << FileNameForDisplay(QFileInfo(d.file).fileName());
            continue;
        }
        // A document restored from its recovery copy is the newer one: it stays as it is.
        // So is one open already under another name (a link and its target).
        frmDoc *doc = documentOf(d.file);
        if (!doc) {
            doc = loadDoc(d.file);
            if (!doc)
                continue;
            doc->sciMain->SendEditor(QsciScintillaBase::SCI_GOTOPOS, long(d.caret));
            doc->sciMain->SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, long(d.firstVisibleLine));
        }
        if (i == session.active)
            active = doc;
    }
    if (session.documentsMaximised)
        if (QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow())
            sub->showMaximized(); // the document area maximises every window with the current one
    if (active)
        m_main->focusDocument(active);
    if (!gone.isEmpty())
        m_main->statusBar()->showMessage(
            QStringLiteral("上次打开的文件已不存在: %1").arg(gone.join(QStringLiteral(", "))), 15000);
}

LastSession DocumentManager::currentSession() const
{
    LastSession session;
    for (frmDoc *doc : m_main->Documents()) {
        if (doc->strFile.isEmpty())
            continue;
        if (doc == m_main->ActiveForm())
            session.active = int(session.documents.size());
        session.documents << LastSession::Document{doc->strFile,
                                                   doc->sciMain->SendEditor(QsciScintillaBase::SCI_GETCURRENTPOS),
                                                   doc->sciMain->SendEditor(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)};
        if (QMdiSubWindow *sub = m_main->subWindowOf(doc))
            session.documentsMaximised = session.documentsMaximised || sub->isMaximized();
    }
    return session;
}

frmDoc *DocumentManager::loadDoc(const QString &name)
{
    // A load lets the event loop run between pieces of a big file; what asks to open a file
    // meanwhile waits for it (OpenDoc), so that no load ever starts inside another.
    ++m_loading;
    frmDoc *doc = loadDocument(name);
    --m_loading;
    loadOrSaveEnded();
    return doc;
}

frmDoc *DocumentManager::loadDocument(QString name)
{
    m_main->mdiArea()->setUpdatesEnabled(false); // no half-built window is drawn
    auto *doc = new frmDoc(m_main);
    ++m_docCount;
    const QString key = QStringLiteral("A%1").arg(m_docCount);
    QString tabCaption;
    if (isOpenable(name)) {
        name = AbsoluteFileName(name);
        // Taken before the read: a change while it reads is found by the next look at the disk.
        const FileStamp stamp = FileStamp::of(name);
        if (doc->sciMain->LoadFile(name) == clsScintilla::LoadResult::ReadFailed) {
            // An empty window under the file's name would overwrite the file on the next save.
            const QString reason = doc->sciMain->LastError();
            delete doc;
            m_main->mdiArea()->setUpdatesEnabled(true);
            UserPrompt::current().message(QStringLiteral("无法打开文件 %1\r\n%2").arg(FileNameForDisplay(name), reason),
                                          QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
            return nullptr;
        }
        doc->DiskStamp = doc->SeenStamp = stamp;
        doc->Caption(name);
        doc->strFile = name;
        ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(name));
        if (doc->sciMain->IsSplitView())
            doc->ShowSplitViewNotice();
        tabCaption = FileNameForDisplay(QFileInfo(name).fileName());
    } else {
        doc->Caption(name + QLatin1Char(' ') + QString::number(m_docCount));
        tabCaption = doc->Caption();
    }
    doc->Tag = key;
    m_main->addDocumentWindow(doc, tabCaption);
    if (!doc->strFile.isEmpty()) {
        m_main->Navigation()->FileUsed(doc->strFile);
        emit documentFileChanged(doc);
    }
    m_main->Recovery()->watch(doc);
    if (!doc->strFile.isEmpty() && doc->sciMain->LoadedEncoding() != FileEncoding::Cp936)
        offerConversion(doc);
    doc->ShowEncoding();
    return doc;
}

void DocumentManager::offerConversion(frmDoc *doc)
{
    const FileEncoding encoding = doc->sciMain->LoadedEncoding();
    // Asked once for a document: a reload of the same file in the same encoding follows the answer.
    if (doc->AnsweredEncoding == encoding) {
        if (doc->KeptEncoding == FileEncoding::Cp936 && doc->sciMain->ConvertLoadedText(doc->strFile, encoding))
            return;
        doc->KeptEncoding = encoding;
        return;
    }
    // Asked with the window open, so the person sees what keeping the bytes would show; one line
    // is shown both ways. Enter and Esc keep the bytes: nothing is changed that was not asked for.
    const QString name = FileNameForDisplay(doc->strFile);
    QFile file;
    QByteArray head;
    if (OpenRegularFile(doc->strFile, file) == FileProblem::None)
        head = file.read(64 * 1024);
    const TwoReadings line = twoReadingsOfALine(head, encoding);
    const QString shown = line.other.isEmpty()
        ? QString()
        : QStringLiteral("按 GBK 读: %1\r\n按 %2 读: %3\r\n\r\n").arg(line.cp936, fileEncodingName(encoding), line.other);
    const auto answer = UserPrompt::current().question(
        QStringLiteral("文件 %1\r\n看来是 %2 编码的文本, 不是简体中文 (GBK) 编码.\r\n\r\n%3"
                       "是否转换为 GBK 编码?\r\n"
                       "是: 按 %2 读出并转换 (文档成为已编辑, 保存时按 GBK 写入).\r\n"
                       "否: 保持文件原来的字节 (按 GBK 显示, 保存时原样写回).")
            .arg(name, fileEncodingName(encoding), shown),
        QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No,
        QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        if (doc->sciMain->ConvertLoadedText(doc->strFile, encoding)) {
            doc->KeptEncoding = FileEncoding::Cp936;
            doc->AnsweredEncoding = encoding;
            return;
        }
        UserPrompt::current().message(
            QStringLiteral("无法转换文件 %1, 文件的字节保持原样.\r\n%2").arg(name, doc->sciMain->LastError()),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
    }
    doc->KeptEncoding = encoding;
    doc->AnsweredEncoding = encoding;
}

frmDoc *DocumentManager::documentOf(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    const QList<frmDoc *> docs = m_main->Documents();
    // The caption first, as the window's name; then which file each name leads to now.
    for (frmDoc *doc : docs)
        if (doc->Caption() == path)
            return doc;
    const FileStamp wanted = FileStamp::of(path);
    if (!wanted.exists)
        return nullptr;
    for (frmDoc *doc : docs)
        if (!doc->strFile.isEmpty() && FileStamp::of(doc->strFile).sameFile(wanted))
            return doc;
    return nullptr;
}

void DocumentManager::openDoc(QString path)
{
    if (path.isEmpty())
        return;
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    if (path.isEmpty())
        return;
    if (m_loading > 0) {
        m_waitingOpens << AbsoluteFileName(path); // taken against the folder of this moment
        return;
    }
    // A window's caption is matched as it is (an untitled document's too); a file by the file
    // its absolute name leads to, whatever spelling or link opened it.
    for (frmDoc *doc : m_main->Documents()) {
        if (doc->Caption() == path) {
            m_main->focusDocument(doc);
            return;
        }
    }
    path = AbsoluteFileName(path);
    if (frmDoc *doc = documentOf(path)) {
        m_main->focusDocument(doc);
        return;
    }
    if (isOpenable(path)) {
        loadDoc(path);
    } else if (FileNameLostBytes(path)) {
        // The name came through a decoder that dropped bytes: the file it meant cannot be reached.
        UserPrompt::current().message(
            QStringLiteral("无法打开文件 %1\r\n%2").arg(path, DescribeFileProblem(FileProblem::NameLost, false)),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
    }
}

void DocumentManager::openWaiting()
{
    while (!busy() && !m_waitingOpens.isEmpty() && !m_modalWatch->modalOpen())
        openDoc(m_waitingOpens.takeFirst());
}

bool DocumentManager::reloadDoc(frmDoc *doc)
{
    clsScintilla &sci = *doc->sciMain;
    const long line = sci.GetCurLine();
    const long column = sci.GetCurPos() - sci.PositionFromLine(line);
    const long firstVisible = sci.SendEditor(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const FileStamp stamp = FileStamp::of(doc->strFile);
    ++m_loading;
    const clsScintilla::LoadResult result = sci.LoadFile(doc->strFile);
    --m_loading;
    loadOrSaveEnded();
    if (result != clsScintilla::LoadResult::Loaded) {
        doc->SeenStamp = stamp; // not asked again about this state of the file
        QString reason = sci.LastError();
        if (result == clsScintilla::LoadResult::NoFile) {
            // Gone, or a folder in its place: the document is now the only copy of the text.
            doc->MarkModified();
            reason = DescribeFileProblem(stamp.exists ? FileProblem::NotRegular : FileProblem::Missing, false)
                + QStringLiteral("\r\n文档保持打开, 并标记为已修改.");
        }
        UserPrompt::current().message(
            QStringLiteral("无法重新载入文件 %1\r\n%2").arg(FileNameForDisplay(doc->strFile), reason),
            QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    doc->DiskStamp = doc->SeenStamp = stamp;
    const long lastLine = sci.GetLineCount() - 1;
    const long caretLine = qMin(line, lastLine);
    sci.SendEditor(QsciScintillaBase::SCI_GOTOPOS,
                   qMin(sci.PositionFromLine(caretLine) + column, sci.GetLineEndPosition(caretLine)));
    sci.SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, firstVisible);
    // The file may now be in another encoding than when it was opened.
    if (sci.LoadedEncoding() != FileEncoding::Cp936)
        offerConversion(doc);
    else
        doc->KeptEncoding = FileEncoding::Cp936;
    doc->ShowEncoding();
    return true;
}

bool DocumentManager::saveTo(frmDoc *doc, const QString &path)
{
    // The watcher's reports of this very write find the new state recorded and ask nothing.
    ++m_saving;
    const bool saved = writeDocument(doc, path);
    --m_saving;
    loadOrSaveEnded();
    return saved;
}

bool DocumentManager::writeDocument(frmDoc *doc, const QString &path)
{
    if (path == doc->strFile && doc->DiskStamp.exists) {
        // Another program's version would be lost: Enter and Esc keep it.
        const FileStamp now = FileStamp::of(path);
        // A folder or a FIFO in the file's place is no version of it: the write refuses it.
        if (now.exists && now != doc->DiskStamp && KindOfFile(path) == FileKind::Regular) {
            const auto answer = UserPrompt::current().question(
                QStringLiteral(
                    "文件 %1\r\n在本程序载入它之后已被其他程序修改.\r\n保存会覆盖其他程序所做的修改. 是否仍然保存?")
                    .arg(FileNameForDisplay(path)),
                QStringLiteral("已修改"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No,
                QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return false;
        }
    }
    clsScintilla::SaveResult result = doc->sciMain->SaveToFile(path);
    if (result == clsScintilla::SaveResult::Unencodable) {
        const auto answer = UserPrompt::current().message(
            QStringLiteral("文件 %1\r\n含有无法用简体中文编码 (GBK) 保存的字符.\r\n"
                           "是否把这些字符替换为 \"?\" 后保存?")
                .arg(path),
            QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return false;
        result = doc->sciMain->SaveToFile(path, clsScintilla::Unencodable::Replace);
    }
    if (result != clsScintilla::SaveResult::Saved) {
        // A failed write in place puts the old bytes back, which changes the file's time: that
        // was this program, not another one, and is not asked about.
        const FileStamp written = doc->sciMain->WrittenStamp();
        if (path == doc->strFile && written.sameFile(doc->DiskStamp))
            doc->DiskStamp = doc->SeenStamp = written;
        UserPrompt::current().message(QStringLiteral("文件 %1 保存失败.\r\n%2").arg(path, doc->sciMain->LastError()),
                                      QStringLiteral("错误"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // What we wrote, as the file we wrote showed it: a later change by anyone else is not ours.
    doc->DiskStamp = doc->SeenStamp = doc->sciMain->WrittenStamp();
    m_main->Navigation()->FileUsed(path);
    m_main->diskWatch()->Rewatch();
    return true;
}

bool DocumentManager::saveDoc(frmDoc *doc)
{
    bool saved;
    if (!doc->strFile.isEmpty())
        saved = saveTo(doc, doc->strFile);
    else
        saved = doSaveAs(0, doc);
    if (frmDoc *active = m_main->ActiveForm())
        active->sciMain->SetFocus();
    return saved;
}

QString DocumentManager::filterFromTable(const QString &allFiles)
{
    QString filter = allFiles;
    for (int i = 0; i < HighlighterCount(); ++i)
        filter += Highlighters().at(i).Filter;
    return filter;
}

bool DocumentManager::doSaveAs(qint16 d_save, frmDoc *doc)
{
    if (!doc)
        doc = m_main->ActiveForm();
    if (!doc)
        return false;
    // The proposed name is the caption of the document's own tab.
    QString proposed = m_main->tabCaption(doc);
    const QString title = d_save ? QStringLiteral("另存为") : QStringLiteral("保存");
    if (!d_save)
        proposed += QStringLiteral(".txt");
    if (!doc->strFile.isEmpty())
        proposed = QDir(QFileInfo(doc->strFile).absolutePath()).filePath(proposed);
    const QString path = AbsoluteFileName(
        mCommonDialog::ShowSave(filterFromTable(QStringLiteral("全部文件 (*.*)|*.*|")), proposed, title));
    // One window per file: another window's file is saved from that window, never over it.
    if (frmDoc *other = documentOf(path); other && other != doc) {
        UserPrompt::current().message(QStringLiteral("文件 %1\r\n已在另一个窗口中打开, 不能保存到这个文件.\r\n"
                                                     "请另选文件名, 或先关闭那个窗口.")
                                          .arg(FileNameForDisplay(path)),
                                      QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
        if (frmDoc *active = m_main->ActiveForm())
            active->sciMain->SetFocus();
        return false;
    }
    bool saved = false;
    if (!path.isEmpty() && saveTo(doc, path)) {
        doc->strFile = path;
        doc->Caption(path);
        ApplyHighlighter(*doc->sciMain, GetHighlighterForFile(path));
        saved = true;
        emit documentFileChanged(doc);
    }
    if (frmDoc *active = m_main->ActiveForm())
        active->sciMain->SetFocus();
    return saved;
}

void DocumentManager::openWhenFree(const QString &path)
{
    // A question open now (a save asking) is answered first, and the save ends: the file and
    // whatever it asks come after it, not on top of it.
    if (busy() || m_modalWatch->modalOpen())
        m_waitingOpens << path;
    else
        openDoc(path);
}

void DocumentManager::loadOrSaveEnded()
{
    if (!busy() && !m_waitingOpens.isEmpty())
        QTimer::singleShot(0, this, &DocumentManager::openWaiting);
}
