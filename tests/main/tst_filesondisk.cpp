/** @file tst_filesondisk.cpp
 *  Documents and the files they stand for: one window per file whatever name opens it, the recent
 *  files by file, and opens that arrive while a big file loads. */
#include "flowmap/ConversationMapWindow.h"
#include "main/ConversationTools.h"
#include "platform/FileName.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "navigate/RecentFiles.h"
#include "platform/RegularFile.h"
#include "main/DiskWatch.h"
#include "main/ScriptNavigation.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int DiskWatchSettle = 400; ///< longer than the watcher's settling time

using MenuActions::trigger;
using TestFiles::readAll;

/// Writes a file by its name's exact bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(FileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

/// Runs with the working folder at folder, and back afterwards.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString &folder) : m_old(CurrentFolder())
    {
        QVERIFY(::chdir(FileNameBytes(folder).constData()) == 0);
    }
    ~WorkingFolder() { (void)::chdir(FileNameBytes(m_old).constData()); }

private:
    QString m_old;
};

/// Another program does this to the files (sh -c script).
void otherProgram(const QString &script)
{
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0);
}

/// Tells the program it became active again, as the desktop does when a person comes back to it.
void comeBack()
{
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(20);
}

QString numberedLines(int count, const char *word)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 %2\r\n").arg(QLatin1String(word)).arg(i);
    return text;
}

/// The next message box shown: its text, and the key pressed on it.
struct BoxAnswer {
    QString text;
    void pressWhenShown(int key)
    {
        QTimer *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            text = box->text();
            poll->deleteLater();
            QTest::keyClick(box, Qt::Key(key));
        });
        poll->start(20);
    }
};

} // namespace

class TestFilesOnDisk : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;
    std::unique_ptr<TestFiles::TemporaryFolder> m_files;

    QString file(const QString &relative) const { return m_files->path() + '/' + relative; }

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init()
    {
        m_folders.startFresh();
        ResetHighlighters();
        m_files = std::make_unique<TestFiles::TemporaryFolder>();
        for (const QString &path : RecentFiles::list())
            RecentFiles::remove(path);
    }

    // Every spelling of one file opens its one window; a save from it reaches the file.
    void twoNamesOfOneFileAreOneDocument_data()
    {
        // clang-format off
        QTest::addColumn<QString>("folder"); ///< working folder, under the files folder
        QTest::addColumn<QString>("name");   ///< the second name of x/a.txt
        QTest::newRow("dot") << "x" << "./a.txt";
        QTest::newRow("dot-dot") << "y" << "../x/a.txt";
        QTest::newRow("doubled slashes") << "" << "x//./a.txt";
        QTest::newRow("symbolic link") << "" << "link.txt";
        QTest::newRow("hard link") << "" << "hard.txt";
        // Through a linked folder ".." leads to the link's target's parent, not to where the text says.
        QTest::newRow("dot-dot after a linked folder") << "" << "deep/../a.txt";
        QTest::newRow("absolute") << "y" << "<files>/x/a.txt";
        // clang-format on
    }
    void twoNamesOfOneFileAreOneDocument()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(file("x/sub")) && QDir().mkpath(file("y")));
        writeAll(file("x/a.txt"), "[@main]\r\n");
        writeAll(file("a.txt"), "decoy, the file the text \"deep/../a.txt\" would name\r\n");
        QVERIFY(QFile::link(file("x/a.txt"), file("link.txt")));
        QVERIFY(::link(FileNameBytes(file("x/a.txt")).constData(), FileNameBytes(file("hard.txt")).constData()) == 0);
        QVERIFY(QFile::link(file("x/sub"), file("deep")));
        name.replace("<files>", m_files->path());

        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(file("x/a.txt"));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        QCOMPARE(doc->strFile, file("x/a.txt"));
        trigger(*w, CommandId::New);
        {
            WorkingFolder in(file(folder));
            w->OpenDoc(name);
            QCOMPARE(w->Documents().size(), 2);
            QCOMPARE(w->ActiveForm(), doc);
            w->OpenDoc('"' + name + '"');
            QCOMPARE(w->Documents().size(), 2);
        }
        QCOMPARE(RecentFiles::list(), QStringList{file("x/a.txt")});
        QTest::keyClicks(doc->sciMain->SCI, "AAA");
        QTest::keyClick(doc->sciMain->SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(file("x/a.txt")), QByteArray("AAA[@main]\r\n"));
        QVERIFY(prompt.shown.isEmpty());
    }

    // A name's own bytes are kept by the relative name, the caption, the map's title and the
    // recent files.
    void aNameThatIsNotUtf8KeepsItsBytes()
    {
        const QByteArray gbkName = "\xbd\xc5\xb1\xbe.txt"; // 脚本.txt in code page 936
        const QString name = FileNameFromBytes(gbkName);
        writeAll(file(name), "[@main]\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        {
            WorkingFolder in(m_files->path());
            w->OpenDoc("./" + name);
            w->OpenDoc(name);
        }
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(FileNameBytes(w->ActiveForm()->strFile), FileNameBytes(m_files->path()) + '/' + gbkName);
        QCOMPARE(w->ActiveForm()->windowTitle(), m_files->path() + QStringLiteral("/脚本.txt"));
        w->Conversation()->ShowMap();
        QVERIFY(w->Conversation()->mapWindow());
        QCOMPARE(w->Conversation()->mapWindow()->windowTitle(),
                 QStringLiteral("对话流程图 - ") + m_files->path() + QStringLiteral("/脚本.txt"));
        w->Conversation()->mapWindow()->close();

        // The recent file shows as Chinese, and opens again once its window has closed.
        QCOMPARE(RecentFiles::list(), QStringList{file(name)});
        trigger(*w, CommandId::Close);
        QCOMPARE(w->Documents().size(), 0);
        QMenu *recent = w->Navigation()->recentMenu();
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().at(0)->text(), "&1 " + m_files->path() + QStringLiteral("/脚本.txt"));
        recent->actions().at(0)->trigger();
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QStringLiteral("[@main]\r\n"));
        QCOMPARE(RecentFiles::list(), QStringList{file(name)});
        QVERIFY(prompt.shown.isEmpty());
    }

    // A file named in GBK bytes is watched like any other: a write from elsewhere asks at once.
    void aNameThatIsNotUtf8IsWatched()
    {
        const QString path = file(FileNameFromBytes("\xbd\xc5\xb1\xbe.txt")); // 脚本.txt in code page 936
        writeAll(path, "old\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        prompt.answers << QMessageBox::Yes;
        writeAll(path, "theirs\r\n");
        QTRY_COMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.at(0).text.contains(m_files->path() + QStringLiteral("/脚本.txt")));
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QStringLiteral("theirs\r\n"));
    }

    // Opens asked for while a big file loads wait for it; the file being loaded counts as open.
    void opensDuringALoadWaitForIt()
    {
        const QString big = file("big.txt");
        QByteArray text;
        const QByteArray line = "#SAY \xc4\xe3\xba\xc3 0123456789 abcdefghij 0123456789\r\n";
        while (text.size() < 40 * 1024 * 1024)
            text += line;
        writeAll(big, text);
        writeAll(file("other.txt"), "other\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        int documentsWhenAsked = -1;
        QTimer::singleShot(0, w.get(), [&] {
            documentsWhenAsked = int(w->Documents().size());
            w->OpenDoc(big);
            w->OpenDoc(m_files->path() + "/./big.txt");
            w->OpenDoc(file("other.txt"));
        });
        w->OpenDoc(big);
        QCOMPARE(documentsWhenAsked, 0); // the timer ran inside the load
        QTRY_COMPARE(w->Documents().size(), 2);
        QTest::qWait(50);
        QCOMPARE(w->Documents().size(), 2);
        QCOMPARE(w->Documents().at(0)->strFile, big);
        QCOMPARE(w->Documents().at(0)->sciMain->GetLen(), long(text.size() + text.size() / line.size() * 2));
        QCOMPARE(w->Documents().at(1)->strFile, file("other.txt"));
    }

    // A second program rewrites, deletes and replaces an open file.
    void anotherProgramChangesAnOpenFile()
    {
        const QString path = file("npc.txt");
        writeAll(path, numberedLines(200, "old").toLatin1());
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        frmDoc *doc = w->ActiveForm();
        clsScintilla &sci = *doc->sciMain;
        sci.SendEditor(QsciScintillaBase::SCI_GOTOLINE, 120);
        sci.SendEditor(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 100);

        // Rewritten: the watcher's report asks; Yes loads it again where the caret was.
        prompt.answers << QMessageBox::Yes;
        otherProgram(QStringLiteral("printf 'new %s\\r\\n' $(seq 0 199) > '%1'").arg(path));
        QTRY_COMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("提示"));
        QVERIFY(prompt.shown.at(0).text.contains(path));
        QCOMPARE(prompt.shown.at(0).defaultButton, QMessageBox::Yes);
        QCOMPARE(prompt.shown.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(sci.Text(), numberedLines(200, "new"));
        QCOMPARE(sci.GetCurLine(), 120L);
        QCOMPARE(sci.SendEditor(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 100L);
        QVERIFY(!sci.Modified());
        comeBack();
        QCOMPARE(prompt.shown.size(), 1);

        // Deleted: said once; the document stays, modified, and Ctrl+S writes it back.
        otherProgram(QStringLiteral("rm '%1'").arg(path));
        QTRY_COMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown.at(1).buttons, QMessageBox::Ok);
        QVERIFY(sci.Modified());
        comeBack();
        QTest::qWait(DiskWatchSettle);
        QCOMPARE(prompt.shown.size(), 2);
        QTest::keyClick(sci.SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(path), numberedLines(200, "new").toLatin1());
        QVERIFY(!sci.Modified());
        QTest::qWait(DiskWatchSettle * 2); // our own write asks nothing
        QCOMPARE(prompt.shown.size(), 2);

        // Replaced by a rename while the document is modified: asked on its own, No keeps the edits,
        // and the save over the other program's file asks first.
        QTest::keyClicks(sci.SCI, "mine");
        prompt.answers << QMessageBox::No << QMessageBox::No;
        otherProgram(QStringLiteral("printf 'theirs' > '%1.tmp' && mv '%1.tmp' '%1'").arg(path));
        QTRY_COMPARE(prompt.shown.size(), 3);
        QCOMPARE(prompt.shown.at(2).title, QStringLiteral("已修改"));
        QCOMPARE(prompt.shown.at(2).defaultButton, QMessageBox::No);
        QVERIFY(sci.Text().contains("mine"));
        QTest::keyClick(sci.SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompt.shown.size(), 4);
        QCOMPARE(prompt.shown.at(3).defaultButton, QMessageBox::No);
        QCOMPARE(readAll(path), QByteArray("theirs"));
        QVERIFY(sci.Modified());
        prompt.answers << QMessageBox::Yes;
        QTest::keyClick(sci.SCI, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(readAll(path).contains("mine"));
        QTest::qWait(DiskWatchSettle * 2);
        QCOMPARE(prompt.shown.size(), 5);
    }

    // A folder (or a FIFO) put where the file was is no file to load: said as a deletion, and the
    // document stays modified, so that closing it asks and a save goes elsewhere.
    void aFolderInPlaceOfTheFileIsADeletion_data()
    {
        // clang-format off
        QTest::addColumn<QString>("replacement");
        QTest::newRow("folder") << "mkdir";
        QTest::newRow("fifo") << "mkfifo";
        // clang-format on
    }
    void aFolderInPlaceOfTheFileIsADeletion()
    {
        QFETCH(QString, replacement);
        const QString path = file("npc.txt");
        writeAll(path, "the only copy\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        frmDoc *doc = w->ActiveForm();
        QVERIFY(!doc->sciMain->Modified());
        otherProgram(QStringLiteral("rm '%1' && %2 '%1'").arg(path, replacement));
        QTRY_COMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).buttons, QMessageBox::Ok);
        QVERIFY2(prompt.shown.at(0).text.contains(QStringLiteral("不是普通文件")), qPrintable(prompt.shown.at(0).text));
        QVERIFY(doc->sciMain->Modified());
        QCOMPARE(doc->sciMain->Text(), QStringLiteral("the only copy\r\n"));
        comeBack();
        QCOMPARE(prompt.shown.size(), 1); // said once

        // Ctrl+S cannot write it there and says why; "另存为" writes it elsewhere.
        prompt.answers << QMessageBox::Ok;
        QTest::keyClick(doc->sciMain->SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompt.shown.size(), 2);
        QVERIFY(prompt.shown.at(1).text.contains(QStringLiteral("不是普通文件")));
        QVERIFY(doc->sciMain->Modified());
        prompt.paths << file("elsewhere.txt");
        QVERIFY(w->DoSaveAs(1));
        QCOMPARE(readAll(file("elsewhere.txt")), QByteArray("the only copy\r\n"));
    }

    // Another program writes the file right after our save put it in place: that write is not taken
    // for ours, so the next save asks before overwriting it.
    void aWriteRightAfterOurSaveIsNotOurs_data()
    {
        // clang-format off
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replacing save") << false;
        QTest::newRow("in-place save") << true; // a second name keeps the file
        // clang-format on
    }
    void aWriteRightAfterOurSaveIsNotOurs()
    {
        QFETCH(bool, inPlace);
        const QString path = file("raced.txt");
        writeAll(path, "old\r\n");
        if (inPlace)
            QCOMPARE(::link(FileNameBytes(path).constData(), FileNameBytes(file("second-name.txt")).constData()), 0);
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        SetSaveStepHook([&](SaveStep, const QByteArray &) {
            SetSaveStepHook({});
            otherProgram(QStringLiteral("printf 'theirs' > '%1'").arg(path));
        });
        QTest::keyClicks(sci.SCI, "mine ");
        QTest::keyClick(sci.SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readAll(path), QByteArray("theirs"));
        QTest::keyClicks(sci.SCI, "more ");
        prompt.answers << QMessageBox::No;
        QTest::keyClick(sci.SCI, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.at(0).title, QStringLiteral("已修改"));
        QCOMPARE(readAll(path), QByteArray("theirs"));
        QVERIFY(sci.Modified());
    }

    // A file rewritten again and again by another program is asked about once until the person
    // acts on its document again.
    void aFileRewrittenInALoopIsAskedAboutOnce()
    {
        const QString path = file("log.txt");
        writeAll(path, "0\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        QSignalSpy checked(w->diskWatch(), &DiskWatch::Checked);
        QProcess loop;
        loop.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("for i in $(seq 1 12); do printf \"$i\\r\\n\" > '%1'; sleep 0.3; done").arg(path)});
        QVERIFY(loop.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(loop.state() == QProcess::NotRunning, 20000);
        checked.clear();
        otherProgram(QStringLiteral("printf 'last\\r\\n' > '%1'").arg(path));
        QVERIFY(checked.wait(5000));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(sci.Text(), QStringLiteral("0\r\n")); // Esc on the one question: kept

        // Typing in it is acting on it: the next change is asked about again.
        QTest::keyClicks(sci.SCI, "x");
        prompt.answers << QMessageBox::No;
        otherProgram(QStringLiteral("printf 'again\\r\\n' > '%1'").arg(path));
        QTRY_COMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown.at(1).title, QStringLiteral("已修改"));
    }

    // While another application is in front nothing is asked (no window is raised over it): the
    // program asks when it is activated again.
    void noQuestionWhileAnotherApplicationIsInFront()
    {
        const QString path = file("behind.txt");
        writeAll(path, "old\r\n");
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        QSignalSpy checked(w->diskWatch(), &DiskWatch::Checked);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        otherProgram(QStringLiteral("printf 'new\\r\\n' > '%1'").arg(path));
        QVERIFY(checked.wait(5000));
        QVERIFY(prompt.shown.isEmpty());
        prompt.answers << QMessageBox::Yes;
        comeBack();
        QTRY_COMPARE(prompt.shown.size(), 1);
        QCOMPARE(w->ActiveForm()->sciMain->Text(), QStringLiteral("new\r\n"));
    }

    // "另存为" onto a file that another window has open is refused: each file has one window.
    void saveAsOntoAnotherWindowsFileIsRefused()
    {
        const QString path = file("taken.txt");
        writeAll(path, "taken\r\n");
        QVERIFY(QFile::link(path, file("taken-link.txt")));
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow(path);
        frmDoc *owner = w->ActiveForm();
        trigger(*w, CommandId::New);
        frmDoc *doc = w->ActiveForm();
        QTest::keyClicks(doc->sciMain->SCI, "other text");
        prompt.paths << file("taken-link.txt");
        prompt.answers << QMessageBox::Ok;
        QVERIFY(!w->DoSaveAs(1));
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.at(0).text.contains(QStringLiteral("另一个窗口")));
        QCOMPARE(readAll(path), QByteArray("taken\r\n"));
        QVERIFY(doc->strFile.isEmpty());
        QCOMPARE(w->DocumentOf(path), owner);
    }

    // Several unmodified documents changed: one question answers for all of them; a modified one
    // is still asked on its own.
    void oneAnswerForAllUnmodifiedDocuments_data()
    {
        // clang-format off
        QTest::addColumn<QMessageBox::StandardButton>("forAll");
        QTest::newRow("all yes") << QMessageBox::YesToAll;
        QTest::newRow("all no") << QMessageBox::NoToAll;
        // clang-format on
    }
    void oneAnswerForAllUnmodifiedDocuments()
    {
        QFETCH(QMessageBox::StandardButton, forAll);
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            writeAll(file(name), "old\r\n");
            w->OpenDoc(file(name));
        }
        QTest::keyClicks(w->DocumentOf(file("c.txt"))->sciMain->SCI, "mine ");
        otherProgram(
            QStringLiteral("cd '%1' && for f in a b c d; do printf 'new\\r\\n' > $f.txt; done").arg(m_files->path()));
        prompt.answers << forAll << QMessageBox::No;
        comeBack();
        QTRY_COMPARE(prompt.shown.size(), 2);
        QTest::qWait(DiskWatchSettle * 2);
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown.at(0).buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll);
        QVERIFY(prompt.shown.at(0).text.contains(file("a.txt")));
        QVERIFY(prompt.shown.at(1).text.contains(file("c.txt")));
        QCOMPARE(prompt.shown.at(1).buttons, QMessageBox::Yes | QMessageBox::No);
        const QString expected = forAll == QMessageBox::YesToAll ? "new\r\n" : "old\r\n";
        for (const char *name : {"a.txt", "b.txt", "d.txt"})
            QCOMPARE(w->DocumentOf(file(name))->sciMain->Text(), expected);
        QCOMPARE(w->DocumentOf(file("c.txt"))->sciMain->Text(), QStringLiteral("mine old\r\n"));
    }

    // Enter on the real message boxes: loads an unmodified document again, keeps a modified one's
    // edits, and does not save over a file changed on disk.
    void enterIsTheSafeAnswer()
    {
        const QString path = file("keys.txt");
        writeAll(path, "old\r\n");
        auto w = MainWindowTest::activeMainWindow(path);
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        BoxAnswer box;

        box.pressWhenShown(Qt::Key_Return);
        otherProgram(QStringLiteral("printf 'new\\r\\n' > '%1'").arg(path));
        QTRY_COMPARE(sci.Text(), QStringLiteral("new\r\n"));
        QVERIFY(box.text.contains(path));

        QTest::keyClicks(sci.SCI, "mine ");
        box = BoxAnswer();
        box.pressWhenShown(Qt::Key_Return);
        otherProgram(QStringLiteral("printf 'theirs\\r\\n' > '%1'").arg(path));
        QTRY_VERIFY(!box.text.isEmpty());
        QCOMPARE(sci.Text(), QStringLiteral("mine new\r\n"));

        box = BoxAnswer();
        box.pressWhenShown(Qt::Key_Return);
        trigger(*w, CommandId::Save);
        QVERIFY(!box.text.isEmpty());
        QCOMPARE(readAll(path), QByteArray("theirs\r\n"));
        QVERIFY(sci.Modified());
    }
};

QTEST_MAIN(TestFilesOnDisk)
#include "tst_filesondisk.moc"
