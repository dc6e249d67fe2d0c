/** @file DiskWatch.cpp
 *  The look at the documents' files on disk and the questions it asks. */
#include "DiskWatch.h"

#include "platform/FileName.h"
#include "platform/FileStamp.h"
#include "platform/RegularFile.h"
#include "prompt/UserPrompt.h"
#include "editor/clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"

#include <QApplication>
#include <QPointer>
#include <QSet>

DiskWatch::DiskWatch(frmMain *main) : QObject(main), m_main(main)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DiskWatch::CheckFiles);
    connect(&m_watcher, &FileWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &DiskWatch::applicationStateChanged);
    connect(main, &frmMain::DocumentFileChanged, this, &DiskWatch::Rewatch);
}

void DiskWatch::applicationStateChanged(Qt::ApplicationState state)
{
    m_active = state == Qt::ApplicationActive;
    if (!m_active)
        return;
    // The person is back: each file changed meanwhile is asked about once more.
    m_alerted = false;
    for (frmDoc *doc : m_main->Documents())
        doc->DiskChangeAnswered = false;
    QTimer::singleShot(0, this, &DiskWatch::CheckFiles);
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
        // A folder, FIFO or device in the file's place holds no text to load: the file is gone.
        if (!now.exists || KindOfFile(doc->strFile) != FileKind::Regular) {
            gone << doc;
            continue;
        }
        // Asked once already: the person has not touched the document since.
        if (doc->DiskChangeAnswered)
            continue;
        changed << doc;
        if (!doc->sciMain->Modified())
            ++unmodified;
    }

    if (!m_active && !(gone.isEmpty() && changed.isEmpty())) {
        // No window is raised over another application's: its task bar entry asks for attention,
        // and coming back to the program asks.
        if (!m_alerted)
            QApplication::alert(m_main);
        m_alerted = true;
        m_checking = false;
        emit Checked();
        return;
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
        if (doc)
            doc->DiskChangeAnswered = true;
        if (!wasModified)
            --unmodified;
    }

    Rewatch();
    m_checking = false;
    if (m_again)
        QTimer::singleShot(0, this, &DiskWatch::CheckFiles);
    emit Checked();
}

void DiskWatch::tellGone(frmDoc *doc)
{
    // Said once: the document remembers the file as missing, and only a new file there asks again.
    doc->SeenStamp = FileStamp::of(doc->strFile);
    doc->MarkModified();
    const QString name = FileNameForDisplay(doc->strFile);
    if (doc->SeenStamp.exists) {
        UserPrompt::current().message(
            QStringLiteral("文件 %1\r\n已被删除, 原处现在是一个文件夹 (或管道、设备), 不是普通文件.\r\n"
                           "文档仍然打开, 并标记为已修改: 请用 \"另存为\" 把它保存到别处.")
                .arg(name),
            QStringLiteral("提示"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    UserPrompt::current().message(QStringLiteral("文件 %1\r\n已被删除或移走.\r\n文档仍然打开, 并标记为已修改: "
                                                 "保存 (Ctrl+S) 会把它重新写入.")
                                      .arg(name),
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
            QStringLiteral("文件 %1\r\n已被其他程序修改.\r\n重新载入会丢弃您在本程序中对它所做的修改. 是否重新载入?")
                .arg(name),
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
