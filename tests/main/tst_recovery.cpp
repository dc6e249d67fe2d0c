/** @file tst_recovery.cpp
 *  Crash recovery: a real program process with a modified document is killed with SIGKILL, and
 *  the next start offers its copy and restores it byte for byte under its own file name, modified,
 *  the caret where it was, the file on disk untouched. Saving or closing removes the copy. */
#include "DocumentRecovery.h"
#include "MainWindowTest.h"
#include "Module1.h"
#include "ProgramFolder.h"
#include "RecoveryStore.h"
#include "SaveJournal.h"
#include "ScriptedPrompt.h"
#include "StateFolder.h"
#include "TestFiles.h"
#include "clsScintilla.h"
#include "frmDoc.h"
#include "frmMain.h"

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

using Sc = QsciScintillaBase;

namespace {

/// A file whose bytes include one that does not decode (0x81 before '0').
const QByteArray FileBytes = "[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3\x81" "0\r\n";
/// Its text as the editor holds it: the byte 0x81 as its escape.
const QString FileText = QStringLiteral("[@main]\r\n#SAY\r\n你好\uF7810\r\n");
/// What the killed process types at the end of it: Chinese, and an emoji code page 936 cannot hold.
const QString Typed = QStringLiteral("加一行 \U0001F600");

int recoveryCopies() { return QDir(RecoveryStore::folder()).entryList({QStringLiteral("*.recovery")}, QDir::Files).size(); }

/// What another program writes over the file while the child has it open (the child's --reload).
const QByteArray ChangedElsewhere = "abc, changed elsewhere";

/// The child: opens file (and, with reload, loads it again after it changed on disk), types at its
/// end, waits for the copy, says so, and waits to be killed.
int runEditingChild(const QString &file, bool reload)
{
    QTemporaryDir program;
    ScriptedPrompt prompt; // whatever it asks is answered with Esc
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

private slots:
    void initTestCase() { m_folders.setUp(); }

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
        QVERIFY2(told.at(0).contains(QStringLiteral("1 个保存日志无法读取")) && told.at(0).contains(QStringLiteral("damaged.journal.unreadable")),
                 qPrintable(told.at(0)));
        QVERIFY2(told.at(1).contains(QStringLiteral("2 个恢复副本无法读取")) && told.at(1).contains(QStringLiteral("nothing.recovery.unreadable"))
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
        journal.newBytes = "new \xc4\xe3\x81" "0";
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
