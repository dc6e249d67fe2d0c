/** @file DocumentRecovery.cpp
 *  Recovery copies of modified documents. */
#include "DocumentRecovery.h"

#include "platform/ProcessIdentity.h"
#include "recovery/RecoveryStore.h"
#include "editor/TextSnapshot.h"
#include "platform/FileName.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"

#include <QDateTime>
#include <QTimer>

DocumentRecovery::DocumentRecovery(QObject *parent) : QObject(parent)
{
    // One writer: copies of one document are written in the order they were taken.
    m_writer.setMaxThreadCount(1);
}

DocumentRecovery::~DocumentRecovery()
{
    // Waiting first keeps a write still running from storing a copy after this loop has removed
    // it. Only entries whose document is gone or whose copy turned obsolete are removed, so copies
    // of documents still open and modified stay on disk.
    m_writer.waitForDone();
    for (const Watched &w : std::as_const(m_watched))
        if (!w.doc || w.obsolete)
            RecoveryStore::remove(w.key);
}

void DocumentRecovery::watch(frmDoc *doc)
{
    Watched w;
    w.doc = doc;
    // The key comes from doc->Tag and stays fixed for the document's life, so every copy of it is
    // written under one key.
    w.key = RecoveryStore::keyFor(doc->Tag);
    w.timer = new QTimer(this);
    w.timer->setSingleShot(true);
    w.snapshot = new TextSnapshot(doc->sciMain, this);
    // The lambdas capture the raw pointer and look it up in m_watched again, because the entry may
    // have been erased by the time they run.
    connect(w.timer, &QTimer::timeout, this, [this, doc] { due(doc); });
    connect(w.snapshot, &TextSnapshot::taken, this,
            [this, doc](const QByteArray &utf8, qint64 caret, qint64 firstLine, const QVector<qint64> &fileBytes) {
                taken(doc, utf8, caret, firstLine, fileBytes);
            });
    // Every change starts the pause again; a copy being taken starts over by itself.
    connect(doc->sciMain, &clsScintilla::TextChanged, w.timer, [this, doc] {
        auto it = m_watched.find(doc);
        if (it != m_watched.end())
            it->timer->start(m_pauseMs);
    });
    connect(doc->sciMain, &clsScintilla::SavePointReached, this, [this, doc] { noLongerNeeded(doc); });
    // Asked after the key that modified the document has been handled, not inside it.
    connect(doc->sciMain, &clsScintilla::SavePointLeft, this, [this] {
        // m_checked makes the folder check run once per DocumentRecovery, at the first
        // modification of any document.
        if (!m_checked)
            QTimer::singleShot(0, this, &DocumentRecovery::checkCopiesCanBeMade);
        m_checked = true;
    });
    connect(doc, &QObject::destroyed, this, [this, doc] { closed(doc); });
    m_watched.insert(doc, w);
}

void DocumentRecovery::adopt(frmDoc *doc, const QString &key)
{
    auto it = m_watched.find(doc);
    if (it != m_watched.end())
        it->adopted = key;
}

void DocumentRecovery::copySoon(frmDoc *doc)
{
    auto it = m_watched.find(doc);
    if (it != m_watched.end())
        it->timer->start(m_pauseMs);
}

void DocumentRecovery::due(frmDoc *doc)
{
    auto it = m_watched.find(doc);
    // A timer that fires after the document closed or returned to its save point takes no copy.
    if (it == m_watched.end() || !it->doc || !doc->sciMain->Modified())
        return;
    // At most one write per document runs at a time; a copy due meanwhile only sets again, and
    // written() calls due() when the write ends.
    if (it->writing) {
        it->again = true;
        return;
    }
    // An obsolete mark left by an earlier save is cleared so this write's copy is kept.
    it->obsolete = false;
    it->snapshot->start();
}

void DocumentRecovery::taken(frmDoc *doc, const QByteArray &utf8, qint64 caret, qint64 firstLine,
                             const QVector<qint64> &fileBytes)
{
    auto it = m_watched.find(doc);
    // The snapshot arrives later than due(), so the document may have been saved or closed in
    // between.
    if (it == m_watched.end() || !it->doc || !doc->sciMain->Modified())
        return;
    RecoveryRecord record;
    record.key = it->key;
    record.process = CurrentProcessIdentity();
    record.file = doc->strFile;
    record.caption = doc->Caption();
    record.disk = doc->DiskStamp;
    record.caret = caret;
    record.firstVisibleLine = firstLine;
    record.time = QDateTime::currentDateTime();
    record.fileBytes = fileBytes;
    // writing is set before the job is queued, so noLongerNeeded() and closed() leave removal to
    // written(). The result is posted back queued, so written() runs on this object's thread.
    it->writing = true;
    m_writer.start([this, doc, record, utf8] {
        int error = 0;
        const bool ok = RecoveryStore::write(record, utf8, &error);
        QMetaObject::invokeMethod(
            this, [this, doc, ok, error] { written(doc, ok, error); }, Qt::QueuedConnection);
    });
}

void DocumentRecovery::checkCopiesCanBeMade()
{
    const QString why = RecoveryStore::problem();
    if (!why.isEmpty())
        tellCopiesFail(why);
}

void DocumentRecovery::tellCopiesFail(const QString &why)
{
    // The warning is shown once per run, whether it comes from the first check or from a failed
    // write.
    if (m_told)
        return;
    m_told = true;
    UserPrompt::current().message(QStringLiteral("无法为未保存的文档保存恢复副本: %1\r\n恢复副本的文件夹: %2\r\n"
                                                 "程序意外退出时, 未保存的修改将无法恢复. 请及时保存.")
                                      .arg(why, FileNameForDisplay(RecoveryStore::folderPath())),
                                  QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
    emit toldCopiesFail();
}

void DocumentRecovery::written(frmDoc *doc, bool ok, int error)
{
    if (!ok) {
        // The folder may have been fine at the first modification; the disk filled since.
        const QString why = RecoveryStore::problem();
        tellCopiesFail(why.isEmpty() ? RecoveryStore::describeWriteError(error) : why);
    }
    auto it = m_watched.find(doc);
    if (it == m_watched.end())
        return;
    it->writing = false;
    // A copy finished after a save or close is removed at once; otherwise a successful write lets
    // the adopted copy of an earlier run go.
    if (it->obsolete || !it->doc) {
        RecoveryStore::remove(it->key);
        it->obsolete = false;
    } else if (ok && !it->adopted.isEmpty()) {
        RecoveryStore::remove(it->adopted); // this run's own copy now stands for it
        it->adopted.clear();
    }
    // A closed document's entry was kept only until this write ended.
    if (!it->doc) {
        m_watched.erase(it);
        return;
    }
    if (ok)
        emit copied(doc);
    else
        emit notCopied(doc);
    if (it->again) {
        it->again = false;
        due(doc);
    }
}

void DocumentRecovery::noLongerNeeded(frmDoc *doc)
{
    auto it = m_watched.find(doc);
    if (it == m_watched.end())
        return;
    // Timer and snapshot are stopped so no copy of saved text follows; a write already running
    // would store its file after removal, so it is marked obsolete and written() removes it.
    it->timer->stop();
    it->snapshot->cancel();
    it->again = false;
    RecoveryStore::remove(it->adopted);
    it->adopted.clear();
    if (it->writing)
        it->obsolete = true;
    else
        RecoveryStore::remove(it->key);
}

void DocumentRecovery::closed(frmDoc *doc)
{
    auto it = m_watched.find(doc);
    if (it == m_watched.end())
        return;
    noLongerNeeded(doc);
    // The entry stays while a write runs so written() can still find it and remove its copy; hence
    // the pointers are cleared instead of erasing the entry.
    delete it->timer;
    it->snapshot->deleteLater();
    it->snapshot = nullptr;
    it->timer = nullptr;
    if (!it->writing)
        m_watched.erase(it);
}
