/** @file tst_lastsession.cpp
 *  The last session comes back: a quit and a new start bring back the open files in their order,
 *  the active one, each caret and first visible line, the main window's state and maximised
 *  document windows; a file that is gone is left out with a note; a file on the command line is
 *  added; the check item in "文件(&F)" turns the files off, not the window's place. */
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using Sc = QsciScintillaBase;

class TestLastSession : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    QString file(const QString &name) { return m_folders.file(name); }

    QStringList openFiles(frmMain &w)
    {
        QStringList files;
        for (frmDoc *doc : w.Documents())
            files << QFileInfo(doc->strFile).fileName();
        return files;
    }

private slots:
    void initTestCase()
    {
        m_folders.setUp();
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += "#SAY line " + QByteArray::number(i) + "\r\n";
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            QVERIFY(TestFiles::writeAll(file(name), lines));
    }

    void init() { m_folders.startFresh(); }

    void aQuitAndANewStartBringBackFilesCaretsAndWindows()
    {
        {
            auto w = MainWindowTest::shownMainWindow();
            QVERIFY(w->Documents().isEmpty());
            for (const char *name : {"a.txt", "b.txt", "c.txt"})
                w->OpenDoc(file(name));
            frmDoc *a = w->Documents().at(0);
            a->sciMain->SendEditor(Sc::SCI_GOTOLINE, 120);
            a->sciMain->SendEditor(Sc::SCI_SETFIRSTVISIBLELINE, 100);
            w->Documents().at(1)->sciMain->SendEditor(Sc::SCI_GOTOPOS, 7);
            w->mdiArea()->setActiveSubWindow(w->mdiArea()->subWindowList().at(1));
            w->mdiArea()->subWindowList().at(1)->showMaximized();
            w->showMaximized();
            QVERIFY(w->close());
        }
        QVERIFY(QFile::remove(file("c.txt")));

        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(openFiles(*w), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(w->ActiveForm(), w->Documents().at(1));
        frmDoc *a = w->Documents().at(0);
        QCOMPARE(a->sciMain->SendEditor(Sc::SCI_LINEFROMPOSITION, a->sciMain->SendEditor(Sc::SCI_GETCURRENTPOS)), 120);
        QCOMPARE(a->sciMain->SendEditor(Sc::SCI_GETFIRSTVISIBLELINE), 100);
        QCOMPARE(w->Documents().at(1)->sciMain->SendEditor(Sc::SCI_GETCURRENTPOS), 7);
        QVERIFY(w->mdiArea()->currentSubWindow()->isMaximized());
        QVERIFY(w->isMaximized());
        QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("c.txt")));
        QVERIFY(w->close());
    }

    void aStartWithAFileAddsItToTheLastSession()
    {
        {
            // A last session of a.txt and b.txt, whatever the one before left.
            auto w = MainWindowTest::shownMainWindow();
            w->mdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const char *name : {"a.txt", "b.txt"})
                w->OpenDoc(file(name));
            QVERIFY(w->close());
        }
        auto w = MainWindowTest::shownMainWindow(file("d.txt"));
        QCOMPARE(openFiles(*w), QStringList({"a.txt", "b.txt", "d.txt"}));
        QCOMPARE(QFileInfo(w->ActiveForm()->strFile).fileName(), QStringLiteral("d.txt"));
        QVERIFY(w->close());
    }

    void aRepeatedCloseRequestKeepsTheSession()
    {
        QStringList open;
        {
            auto w = MainWindowTest::shownMainWindow();
            for (const char *name : {"a.txt", "b.txt"})
                w->OpenDoc(file(name));
            open = openFiles(*w);
            QCOMPARE(open, QStringList({"a.txt", "b.txt"}));
            QVERIFY(w->close());
            // The window system sends its request to each window the program holds.
            QCloseEvent again;
            QCoreApplication::sendEvent(w.get(), &again);
            QVERIFY(again.isAccepted());
        }
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(openFiles(*w), open);
        QVERIFY(w->close());
    }

    void aDamagedDocumentCountDoesNotHoldTheStart()
    {
        {
            auto w = MainWindowTest::shownMainWindow();
            w->mdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const char *name : {"a.txt", "b.txt"})
                w->OpenDoc(file(name));
            QVERIFY(w->close());
        }
        {
            // A count no quit wrote: every index up to it would be looked for, for most of an hour.
            QSettings s(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor"));
            s.setValue(QStringLiteral("LastSession/Documents/size"), 2000000000);
        }
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(openFiles(*w), QStringList({"a.txt", "b.txt"}));
        QVERIFY(w->close());
    }

    // A last session that lists a link and the file it leads to brings back one window for both.
    void aLinkAndItsTargetAreOneWindow()
    {
        QVERIFY(TestFiles::writeAll(file("e.txt"), "#SAY\r\n"));
        QVERIFY(QFile::link(file("e.txt"), file("e-link.txt")));
        LastSession session;
        session.documents = {{file("e-link.txt"), 0, 0}, {file("e.txt"), 0, 0}};
        session.active = 1;
        session.save();
        ScriptedPrompt prompt;
        auto w = MainWindowTest::shownMainWindow();
        QCOMPARE(w->Documents().size(), 1);
        QCOMPARE(w->DocumentOf(file("e.txt")), w->ActiveForm());
        // A save from it is its own, not another program's.
        QTest::keyClicks(w->ActiveForm()->sciMain->SCI, "x");
        QVERIFY(w->SaveDoc(w->ActiveForm()));
        QVERIFY(prompt.shown.isEmpty());
        QVERIFY(w->close());
        QFile::remove(file("e-link.txt"));
    }

    /// It turns off the files only: the window keeps its place and size.
    void theCheckItemTurnsItOff()
    {
        QRect placed;
        {
            auto w = MainWindowTest::shownMainWindow();
            QAction *item = MenuActions::command(*w, CommandId::ReopenLast);
            QVERIFY(item);
            QVERIFY(item->isCheckable() && item->isChecked());
            item->trigger();
            QVERIFY(!item->isChecked());
            w->showNormal();
            w->setGeometry(w->geometry().adjusted(30, 20, 130, 90));
            placed = w->geometry();
            QVERIFY(w->close());
        }
        auto w = MainWindowTest::shownMainWindow();
        QVERIFY(w->Documents().isEmpty());
        QVERIFY(!MenuActions::command(*w, CommandId::ReopenLast)->isChecked());
        QCOMPARE(w->geometry(), placed);
    }
};

QTEST_MAIN(TestLastSession)
#include "tst_lastsession.moc"
