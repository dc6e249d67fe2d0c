/** @file tst_recovery.cpp
 *  Crash recovery: a real program process with a modified document is killed with SIGKILL, and
 *  the next start offers its copy and restores it byte for byte under its own file name, modified,
 *  the caret where it was, the file on disk untouched. Saving or closing removes the copy. */
#include "main/DocumentRecovery.h"
#include "MainWindowTest.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "recovery/RecoveryStore.h"
#include "platform/SaveJournal.h"
#include "ScriptedPrompt.h"
#include "platform/StateFolder.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Sc = QsciScintillaBase;

namespace {

/// A file whose bytes include one that does not decode (0x81 before '0').
const QByteArray FileBytes =
    "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\x81"
    "0\r\n";
/// Its text as the editor holds it: the byte 0x81 as its escape.
const QString FileText = QStringLiteral("[@main]\r\n#SAY\r\n你好\uF7810\r\n");
/// What the killed process types at the end of it: Chinese, and an emoji code page 936 cannot hold.
const QString Typed = QStringLiteral("加一行 \U0001F600");

int recoveryCopies()
{
    return QDir(RecoveryStore::folder()).entryList({QStringLiteral("*.recovery")}, QDir::Files).size();
}

/// What another program writes over the file while the child has it open (the child's --reload).
const QByteArray ChangedElsewhere = "abc, changed elsewhere";

/// The child: opens file (and, with reload, loads it again after it changed on disk), types at its
/// end, waits for the copy, says so, and waits to be killed.
int runEditingChild(const QString &file, bool reload)
{
    QTemporaryDir program;
    ScriptedPrompt prompt;                                    // whatever it asks is answered with Esc
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit); // never outlives a test that went away
    SetProgramFolder(program.path());
    DeployCarriedFiles(CarriedFiles(), program.path());
    frmMain w;
    w.Recovery()->setPauseMs(100);
    w.show();
    w.Load(file);
    frmDoc *doc = w.ActiveForm();
    if (!doc)
        return 2;
    if (reload && !(TestFiles::writeAll(file, ChangedElsewhere) && w.ReloadDoc(doc)))
        return 4;
    QSignalSpy copied(w.Recovery(), &DocumentRecovery::copied);
    doc->sciMain->SendEditor(Sc::SCI_DOCUMENTEND);
    doc->sciMain->ReplaceSel(Typed);
    doc->sciMain->SendEditor(Sc::SCI_GOTOPOS, 5);
    if (!copied.wait(10000))
        return 3;
    std::cout << "copied" << std::endl;
    return QApplication::exec();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    /// Runs the editing child and kills it once its copy is written.
    bool killWhileModified(const QString &file, bool reloadFirst = false)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {reloadFirst ? "--reload-edit-and-wait" : "--edit-and-wait", file});
        if (!child.waitForStarted(10000))
            return false;
        QByteArray said;
        while (!said.contains("copied") && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        child.kill(); // SIGKILL
        child.waitForFinished(10000);
        return said.contains("copied");
    }

    /// Writes a recovery copy as a killed earlier run would have left it.
    static bool leaveCopy(const QString &key, const QString &file, const QString &text, const QDateTime &time)
    {
        RecoveryRecord record;
        record.key = key;
        record.process = "1 0 an-earlier-boot";
        record.file = file;
        record.disk = FileStamp::of(file);
        record.time = time;
        return RecoveryStore::write(record, text.toUtf8());
    }

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init() { m_folders.startFresh(); }

    // Two killed runs left a copy of one file each, one under a link's name: the newer takes the
    // file's one window, the older comes back untitled, and a save writes the file without
    // blaming another program.
    void twoCopiesOfOneFileKeepOneWindowForIt()
    {
        const QString file = m_folders.file(QStringLiteral("twice.txt"));
        const QString link = m_folders.file(QStringLiteral("twice-link.txt"));
        QVERIFY(TestFiles::writeAll(file, "on disk"));
        QVERIFY(QFile::link(file, link));
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(leaveCopy(QStringLiteral("1-older-A1"), link, QStringLiteral("older copy"), now.addSecs(-60)));
        QVERIFY(leaveCopy(QStringLiteral("1-newer-A1"), file, QStringLiteral("newer copy"), now));

        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Yes};
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(w->Documents().size(), 2);
        frmDoc *owner = w->DocumentOf(file);
        QVERIFY(owner);
        QCOMPARE(owner->sciMain->GetText(), QStringLiteral("newer copy"));
        QCOMPARE(w->DocumentOf(link), owner);
        frmDoc *other = w->Documents().at(0) == owner ? w->Documents().at(1) : w->Documents().at(0);
        QVERIFY(other->strFile.isEmpty());
        QCOMPARE(other->sciMain->GetText(), QStringLiteral("older copy"));
        QVERIFY(other->sciMain->Modified());

        QVERIFY(w->SaveDoc(owner));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(TestFiles::readAll(file), QByteArray("newer copy"));
        w.reset();
        QCOMPARE(recoveryCopies(), 0);
        QFile::remove(link);
    }

    // Where no copy can be made, the first modification says so once, with the folder's real name
    // and the cause; the document is still edited and saved as usual.
    void copiesThatCannotBeMadeAreToldOnce_data()
    {
        // clang-format off
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a link") << "link" << QStringLiteral("符号链接");
        QTest::newRow("another user's") << "foreign" << QStringLiteral("其他用户");
        QTest::newRow("a file") << "file" << QStringLiteral("不是文件夹");
        QTest::newRow("a full disk") << "full" << QStringLiteral("磁盘空间不足");
        // clang-format on
    }
    void copiesThatCannotBeMadeAreToldOnce()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, cause);
        QTemporaryDir state;
        const QString folder = state.filePath(QStringLiteral("ZorEditor"));
        const QByteArray folderBytes = QFile::encodeName(folder);
        if (arrangement == "link") {
            QVERIFY(QDir().mkpath(state.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(state.filePath(QStringLiteral("elsewhere")), folder));
        } else if (arrangement == "foreign") {
            if (::geteuid() != 0)
                QSKIP("a folder of another user needs root to arrange");
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chown(folderBytes.constData(), 65534, 65534), 0);
        } else if (arrangement == "file") {
            QVERIFY(TestFiles::writeAll(folder, "not a folder"));
        } else {
            // A small file system of the test's own (this process has its own mount table), filled.
            if (::geteuid() != 0
                || ::mount("tmpfs", QFile::encodeName(state.path()).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("a full file system needs root and a mount table of the test's own");
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/recovery")));
            QFile filler(state.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        const QString script = m_folders.file(QStringLiteral("unsafe.txt"));
        QVERIFY(TestFiles::writeAll(script, "abc"));
        {
            ScriptedPrompt prompt;
            auto w = std::make_unique<frmMain>();
            w->Recovery()->setPauseMs(20);
            w->show();
            w->Load(script);
            QSignalSpy told(w->Recovery(), &DocumentRecovery::toldCopiesFail);
            QTest::keyClicks(w->ActiveForm()->sciMain->SCI, "x");
            QVERIFY(told.wait(5000));
            QCOMPARE(prompt.shown.size(), 1);
            QVERIFY2(prompt.shown.first().text.contains(folder + QStringLiteral("/recovery")),
                     qPrintable(prompt.shown.first().text));
            QVERIFY2(prompt.shown.first().text.contains(cause), qPrintable(prompt.shown.first().text));
            QVERIFY(!prompt.shown.first().text.contains(QStringLiteral("~/.local")));
            // Typed on, saved and typed again: said once.
            QTest::keyClicks(w->ActiveForm()->sciMain->SCI, "y");
            QVERIFY(w->SaveDoc(w->ActiveForm()));
            QSignalSpy failed(w->Recovery(), &DocumentRecovery::notCopied);
            QTest::keyClicks(w->ActiveForm()->sciMain->SCI, "z");
            QVERIFY(failed.wait(5000));
            QCOMPARE(prompt.shown.size(), 1);
        }
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_folders.file(QStringLiteral("state"))));
        if (arrangement == "full")
            QCOMPARE(::umount(QFile::encodeName(state.path()).constData()), 0);
    }

    void aKilledProgramsDocumentIsRestoredByteForByte()
    {
        const QString file = m_folders.file(QStringLiteral("npc.txt"));
        QVERIFY(TestFiles::writeAll(file, FileBytes));
        QVERIFY(killWhileModified(file));
        QCOMPARE(recoveryCopies(), 1);

        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Cancel}; // Esc: kept for the next start
        MainWindowTest::shownMainWindow();
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.first().text.contains(QStringLiteral("npc.txt")));
        QCOMPARE(recoveryCopies(), 1);

        prompt.answers = {QMessageBox::Yes}; // Enter: all restored
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(w->Documents().size(), 1);
        frmDoc *doc = w->Documents().first();
        QCOMPARE(doc->strFile, file);
        QVERIFY(doc->sciMain->Modified());
        QCOMPARE(doc->sciMain->GetText(), FileText + Typed);
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_GETCURRENTPOS), 5);
        QCOMPARE(TestFiles::readAll(file), FileBytes); // untouched until saved
        // The byte that does not decode is still the file's; the emoji is asked about.
        ScriptedPrompt answers;
        answers.answers = {QMessageBox::Yes};
        QVERIFY(w->SaveDoc(doc));
        QCOMPARE(TestFiles::readAll(file), FileBytes + QByteArray("\xbc\xd3\xd2\xbb\xd0\xd0 ?"));
        QCOMPARE(recoveryCopies(), 0);
    }

    void discardDeletesTheCopies()
    {
        const QString file = m_folders.file(QStringLiteral("other.txt"));
        QVERIFY(TestFiles::writeAll(file, "abc"));
        QVERIFY(killWhileModified(file));
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Discard};
        auto w = MainWindowTest::shownMainWindow();
        QVERIFY(w->Documents().isEmpty());
        QCOMPARE(recoveryCopies(), 0);
        QCOMPARE(TestFiles::readAll(file), QByteArray("abc"));
    }

    // A copy or a journal that cannot be read (a 2 GB file of nothing, a copy cut short, a damaged
    // journal) is not read whole at every start: it is set aside once, with one message each.
    void unreadableCopiesAndJournalsAreSetAsideAndToldOnce()
    {
        const QString copies = RecoveryStore::folder();
        const QString journals = StateSubfolder(QStringLiteral("journal"));
        QFile nothing(copies + QStringLiteral("/nothing.recovery"));
        QVERIFY(nothing.open(QIODevice::WriteOnly) && nothing.resize(qint64(2) << 30)); // sparse: no disk used
        nothing.close();
        QVERIFY(TestFiles::writeAll(copies + QStringLiteral("/cut-short.recovery"),
                                    "ZorEditor recovery copy 1\nprocess 1\nlength 100\nend\nabc"));
        QVERIFY(TestFiles::writeAll(journals + QStringLiteral("/damaged.journal"), "ZorEditor save journal 1\nkind"));

        ScriptedPrompt prompt;
        MainWindowTest::shownMainWindow();
        QStringList told;
        for (const ScriptedPrompt::Shown &shown : prompt.shown)
            told << shown.text;
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.at(0).contains(QStringLiteral("1 个保存日志无法读取"))
                     && told.at(0).contains(QStringLiteral("damaged.journal.unreadable")),
                 qPrintable(told.at(0)));
        QVERIFY2(told.at(1).contains(QStringLiteral("2 个恢复副本无法读取"))
                     && told.at(1).contains(QStringLiteral("nothing.recovery.unreadable"))
                     && told.at(1).contains(QStringLiteral("cut-short.recovery.unreadable")),
                 qPrintable(told.at(1)));
        QVERIFY(QFileInfo::exists(copies + QStringLiteral("/nothing.recovery.unreadable")));
        QVERIFY(QFileInfo::exists(journals + QStringLiteral("/damaged.journal.unreadable")));

        prompt.shown.clear();
        MainWindowTest::shownMainWindow();
        QCOMPARE(prompt.shown.size(), 0);
        for (const QString &name : {copies + QStringLiteral("/nothing.recovery.unreadable"),
                                    copies + QStringLiteral("/cut-short.recovery.unreadable"),
                                    journals + QStringLiteral("/damaged.journal.unreadable")})
            QVERIFY(QFile::remove(name));
    }

    void aCopyTakenAfterAReloadKnowsTheReloadedFile()
    {
        const QString file = m_folders.file(QStringLiteral("reloaded.txt"));
        QVERIFY(TestFiles::writeAll(file, "abc"));
        QVERIFY(killWhileModified(file, true));
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Yes}; // restored
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(w->Documents().size(), 1);
        frmDoc *doc = w->Documents().first();
        QCOMPARE(doc->sciMain->GetText(), QString::fromLatin1(ChangedElsewhere) + Typed);
        // The file is as the document last loaded it: the save asks only about the emoji.
        prompt.shown.clear();
        prompt.answers = {QMessageBox::Yes};
        QVERIFY(w->SaveDoc(doc));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().title, QStringLiteral("提示"));
        QCOMPARE(TestFiles::readAll(file), ChangedElsewhere + Cp936::encode(QStringLiteral("加一行 ?")));
    }

    void theCopyWinsOverTheLastSession()
    {
        const QString file = m_folders.file(QStringLiteral("fourth.txt"));
        QVERIFY(TestFiles::writeAll(file, "abc"));
        {
            auto w = MainWindowTest::shownMainWindow();
            w->OpenDoc(file);
            QVERIFY(w->close()); // the last session holds the file
        }
        QVERIFY(killWhileModified(file));
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Yes};
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->Documents().first()->sciMain->GetText(), "abc" + Typed);
        QVERIFY(w->Documents().first()->sciMain->Modified());
        prompt.answers = {QMessageBox::No};
        QVERIFY(w->close());
    }

    void aSaveKilledOverAFileChangedSinceOpensBesideIt()
    {
        // The journal a killed in-place save left, of a file that another program changed since.
        const QString file = m_folders.file(QStringLiteral("fifth.txt"));
        QVERIFY(TestFiles::writeAll(file, "changed by another program"));
        SaveJournal journal;
        journal.process = "1 0 an-earlier-boot";
        journal.file = QFile::encodeName(file);
        journal.oldKnown = true;
        journal.oldBytes = "old";
        journal.newBytes =
            "new \xc4\xe3\x81"
            "0";
        QVERIFY(journal.write());
        ScriptedPrompt prompt;
        prompt.answers = {QMessageBox::Yes};
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(prompt.shown.size(), 1);
        frmDoc *doc = nullptr; // beside the last session's files
        for (frmDoc *open : w->Documents())
            if (open->strFile.isEmpty())
                doc = open;
        QVERIFY(doc);
        QVERIFY(doc->sciMain->Modified());
        QCOMPARE(doc->sciMain->GetText(), QStringLiteral("new 你\uF7810"));
        QCOMPARE(TestFiles::readAll(file), QByteArray("changed by another program"));
        QVERIFY(UnfinishedSaveJournals().isEmpty());
        // Saved elsewhere, the byte that does not decode is still the journal's.
        const QString beside = m_folders.file(QStringLiteral("fifth-saved.txt"));
        prompt.paths = {beside};
        QVERIFY(w->SaveDoc(doc));
        QCOMPARE(TestFiles::readAll(beside), journal.newBytes);
    }

    void savingOrClosingRemovesTheCopy()
    {
        const QString file = m_folders.file(QStringLiteral("third.txt"));
        QVERIFY(TestFiles::writeAll(file, "abc"));
        ScriptedPrompt prompt;
        auto w = std::make_unique<frmMain>();
        w->Recovery()->setPauseMs(50);
        w->show();
        w->Load(file);
        frmDoc *doc = w->ActiveForm();
        QSignalSpy copied(w->Recovery(), &DocumentRecovery::copied);
        QTest::keyClicks(doc->sciMain->SCI, "xyz");
        QVERIFY(copied.wait(5000));
        QCOMPARE(recoveryCopies(), 1);
        QVERIFY(w->SaveDoc(doc));
        QCOMPARE(recoveryCopies(), 0);

        QTest::keyClicks(doc->sciMain->SCI, "more");
        QVERIFY(copied.wait(5000));
        QCOMPARE(recoveryCopies(), 1);
        prompt.answers = {QMessageBox::No}; // closed without saving
        for (QMdiSubWindow *sub : w->mdiArea()->subWindowList())
            if (sub->widget() == doc)
                sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(recoveryCopies(), 0);
        QCOMPARE(TestFiles::readAll(file), QByteArray("xyzabc"));
    }
};

int main(int argc, char *argv[])
{
    // A mount table of this test's own, so that the small full file system it mounts is seen by
    // no other process and goes with it whatever happens (only root may; the test then skips).
    // Made before any thread starts: a process of several threads cannot have one.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        (void)::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--edit-and-wait")
        return runEditingChild(QFile::decodeName(argv[2]), false);
    if (argc == 3 && QByteArray(argv[1]) == "--reload-edit-and-wait")
        return runEditingChild(QFile::decodeName(argv[2]), true);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
