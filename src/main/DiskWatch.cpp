/** @file DiskWatch.cpp
 *  The look at the documents' files on disk and the questions it asks. */
#include "DiskWatch.h"

#include "FileName.h"
#include "FileStamp.h"
#include "UserPrompt.h"
#include "clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>

DiskWatch::DiskWatch(frmMain *main) : QObject(main), m_main(main)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DiskWatch::CheckFiles);
    connect(&m_watcher, &FileWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            QTimer::singleShot(0, this, &DiskWatch::CheckFiles);
    });
    connect(main, &frmMain::DocumentFileChanged, this, &DiskWatch::Rewatch);
}

void DiskWatch::Rewatch()
{
    QSet<QString> wanted;
    for (frmDoc *doc : m_main->Documents())
        if (!doc->strFile.isEmpty())
            wanted.insert(doc->strFile);
    const QStringList watched = m_watcher.files();
    for (const QString &path : watched)
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    // A file replaced by a rename left the watch with its old inode; the name is watched again.
    for (const QString &path : std::as_const(wanted))
        if (!watched.contains(path) && FileStamp::of(path).exists)
            m_watcher.addPath(path);
}

void DiskWatch::CheckFiles()
{
    if (m_checking || m_main->Busy()) {
        m_again = true;
        if (!m_checking)
            m_settle.start(); // after the load or save
        return;
    }
    m_checking = true;
    m_again = false;

    QList<QPointer<frmDoc>> gone;
    QList<QPointer<frmDoc>> changed;
    int unmodified = 0;
    for (frmDoc *doc : m_main->Documents()) {
        if (doc->strFile.isEmpty())
            continue;
        const FileStamp now = FileStamp::of(doc->strFile);
        if (now == doc->SeenStamp)
            continue;
        if (!now.exists) {
            gone << doc;
            continue;
        }
        changed << doc;
        if (!doc->sciMain->Modified())
            ++unmodified;
    }

    for (const QPointer<frmDoc> &doc : std::as_const(gone))
        if (doc)
            tellGone(doc);
    Answer forAll = Answer::Ask;
    for (const QPointer<frmDoc> &doc : std::as_const(changed)) {
        if (!doc)
            continue;
        const bool wasModified = doc->sciMain->Modified();
        askAboutChanged(doc, unmodified, forAll);
        if (!wasModified)
            --unmodified;
    }

    Rewatch();
    m_checking = false;
    if (m_again)
        QTimer::singleShot(0, this, &DiskWatch::CheckFiles);
}

void DiskWatch::tellGone(frmDoc *doc)
{
    // Said once: the document remembers the file as missing, and only a new file there asks again.
    doc->SeenStamp = FileStamp::of(doc->strFile);
    doc->MarkModified();
    UserPrompt::current().message(QStringLiteral("文件 %1\r\n已被删除或移走.\r\n文档仍然打开, 并标记为已修改: "
                                                 "保存 (Ctrl+S) 会把它重新写入.")
                                      .arg(FileNameForDisplay(doc->strFile)),
                                  QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
}

void DiskWatch::askAboutChanged(frmDoc *document, int unmodifiedLeft, Answer &forAll)
{
    const QPointer<frmDoc> doc(document); // a question runs the event loop
    const FileStamp now = FileStamp::of(doc->strFile);
    const QString name = FileNameForDisplay(doc->strFile);
    bool reload;
    if (doc->sciMain->Modified()) {
        // The person's edits are at stake: Enter and Esc keep them.
        const auto answer = UserPrompt::current().question(
            QStringLiteral("文件 %1\r\n已被其他程序修改.\r\n重新载入会丢弃您在本程序中对它所做的修改. 是否重新载入?").arg(name),
            QStringLiteral("已修改"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No,
            QMessageBox::No);
        reload = answer == QMessageBox::Yes;
    } else if (forAll != Answer::Ask) {
        reload = forAll == Answer::AllYes;
    } else {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (unmodifiedLeft > 1)
            buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
        const auto answer = UserPrompt::current().question(
            QStringLiteral("文件 %1\r\n已被其他程序修改. 是否重新载入?").arg(name), QStringLiteral("提示"), buttons,
            QMessageBox::Question, QMessageBox::Yes, QMessageBox::No);
        if (answer == QMessageBox::YesToAll)
            forAll = Answer::AllYes;
        else if (answer == QMessageBox::NoToAll)
            forAll = Answer::AllNo;
        reload = answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
    }
    if (!doc)
        return;
    if (!reload) {
        doc->SeenStamp = now; // asked again only when it changes once more; a save still asks
        return;
    }
    m_main->ReloadDoc(doc);
}
