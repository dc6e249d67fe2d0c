/** @file tst_keysandfocus.cpp
 *  The keyboard in the real main window: the document the preview leaves (or shows a walked label
 *  in) has the keys afterwards; an Alt+letter that no menu takes types nothing; a document opened
 *  while the others are maximised comes maximised, also past the conversion question; a file
 *  handed over while a save question is open waits for its answer. */
#include "main/ConversationTools.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using Sc = QsciScintillaBase;

namespace {

QMdiSubWindow *subWindowOf(frmDoc *doc) { return qobject_cast<QMdiSubWindow *>(doc->parentWidget()); }

/// Runs act, which opens the modal preview; once the preview shows its selection, answer gets its
/// script box and its buttons "更新编辑区" and "退  出" (the window is known by its controls' names).
void whilePreviewShows(const std::function<void()> &act,
                       const std::function<void(QPlainTextEdit *, QWidget *, QWidget *)> &answer)
{
    bool answered = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *text = form ? form->findChild<QPlainTextEdit *>(QStringLiteral("Text1")) : nullptr;
        auto *update = form ? form->findChild<QWidget *>(QStringLiteral("Command1")) : nullptr;
        auto *leave = form ? form->findChild<QWidget *>(QStringLiteral("Command3")) : nullptr;
        if (answered || !text || !update || !leave || !update->isEnabled())
            return;
        answered = true;
        answer(text, update, leave);
    });
    watch.start();
    act();
    QVERIFY2(answered, "the preview did not show");
}

/// The real message box open now, or null.
QMessageBox *openBox() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

/// Once a real message box titled title is up, runs act on it (which must close it); no longer
/// once watcher, the test's, is gone.
void whenBoxShows(QObject *watcher, const QString &title, const std::function<void(QMessageBox *)> &act,
                  int triesLeft = 3000)
{
    QTimer::singleShot(10, watcher, [=] {
        QMessageBox *box = openBox();
        if (box && box->windowTitle() == title)
            act(box);
        else if (triesLeft > 0)
            whenBoxShows(watcher, title, act, triesLeft - 1);
    });
}

/// Text in UTF-8 that code page 936 reads otherwise: its opening asks whether to convert.
const QByteArray Utf8Script = "[@main]\r\n#SAY\r\n\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c\r\n";

} // namespace

class TestKeysAndFocus : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

private slots:
    void initTestCase()
    {
        m_folders.setUp();
        // The preview buttons' sound library is built beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(QStringLiteral(ZOR_PROGRAM_DIR));
    }

    void init()
    {
        m_folders.startFresh();
        ResetHighlighters();
    }

    void theShownDocumentHasTheKeysAfterThePreview_data()
    {
        // clang-format off
        QTest::addColumn<bool>("walkedAway");
        QTest::addColumn<bool>("writeBack");
        QTest::newRow("left") << false << false;
        // What "在编辑区中显示" does: the walked label shown in its document, the preview closed;
        // with edits, the question's "是" writes them back first.
        QTest::newRow("a walked label shown in another document") << true << false;
        QTest::newRow("written back, then the label shown") << true << true;
        // clang-format on
    }

    void theShownDocumentHasTheKeysAfterThePreview()
    {
        QFETCH(bool, walkedAway);
        QFETCH(bool, writeBack);
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        const QString npc = m_folders.writeScript("npc.txt", QStringLiteral("[@main]\r\n#SAY\r\n你好 <去/@b>\r\n"));
        const QString other =
            m_folders.writeScript("other.txt", QStringLiteral("[@x]\r\n#SAY\r\nx\r\n\r\n[@b]\r\n#SAY\r\n是\r\n"));
        w->OpenDoc(npc);
        frmDoc *opened = w->ActiveForm();
        QVERIFY(opened);
        opened->sciMain->SetSel(9, opened->sciMain->GetLen());
        whilePreviewShows([&] { w->ButtonClick(QStringLiteral("zor")); },
                          [&](QPlainTextEdit *text, QWidget *update, QWidget *leave) {
                              if (writeBack) {
                                  text->moveCursor(QTextCursor::End);
                                  QTest::keyClicks(text, QStringLiteral("!"));
                              }
                              if (walkedAway)
                                  w->Conversation()->walkHost(opened).showInEditor(other, 4);
                              QTest::mouseClick(writeBack ? update : leave, Qt::LeftButton);
                          });
        frmDoc *shown = w->ActiveForm();
        QVERIFY(shown);
        QCOMPARE(shown->strFile, walkedAway ? other : npc);
        QCOMPARE(opened->sciMain->Text().contains(QStringLiteral("!")), writeBack);
        // Keys typed now, without a click, go into that document.
        QTRY_COMPARE(QApplication::focusWidget(), shown->sciMain->SCI.data());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("z"));
        QVERIFY(shown->sciMain->Text().contains(QStringLiteral("z")));
        for (frmDoc *doc : w->Documents())
            doc->sciMain->SetSavePoint();
    }

    void anAltLetterNoMenuTakesTypesNothing_data()
    {
        // clang-format off
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier);
        QTest::newRow("Alt+J") << int(Qt::Key_J) << int(Qt::AltModifier);
        QTest::newRow("Alt+Shift+T") << int(Qt::Key_T) << int(Qt::AltModifier | Qt::ShiftModifier);
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier);
        // clang-format on
    }

    void anAltLetterNoMenuTakesTypesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        MenuActions::trigger(*w, CommandId::New);
        clsScintilla *sci = w->ActiveForm()->sciMain;
        QCOMPARE(QApplication::focusWidget(), sci->SCI.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        QCOMPARE(sci->Text(), QStringLiteral("a"));
        // A letter a menu takes still opens it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QCOMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget())->title(), QStringLiteral("搜索(&S)"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QCOMPARE(sci->Text(), QStringLiteral("a"));
        sci->SetSavePoint();
    }

    void aDocumentOpenedAmongMaximisedOnesIsMaximised_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a script") << QByteArray("[@main]\r\n");
        QTest::newRow("a UTF-8 script, asked about") << Utf8Script;
        // clang-format on
    }

    void aDocumentOpenedAmongMaximisedOnesIsMaximised()
    {
        QFETCH(QByteArray, bytes);
        auto w = MainWindowTest::activeMainWindow();
        for (const char *name : {"first.txt", "second.txt"})
            QVERIFY(TestFiles::writeAll(m_folders.file(name), "[@main]\r\n"));
        w->OpenDoc(m_folders.file("first.txt"));
        w->OpenDoc(m_folders.file("second.txt"));
        subWindowOf(w->ActiveForm())->showMaximized();
        const QString third = m_folders.file(QStringLiteral("third.txt"));
        QVERIFY(TestFiles::writeAll(third, bytes));

        // The question is the desktop's own box, answered "否" with a click.
        QObject watcher;
        bool asked = false;
        whenBoxShows(&watcher, QStringLiteral("提示"), [&](QMessageBox *box) {
            asked = true;
            box->button(QMessageBox::No)->click();
        });
        w->OpenDoc(third);
        QCOMPARE(asked, bytes == Utf8Script);
        frmDoc *doc = w->ActiveForm();
        QCOMPARE(doc->strFile, third);
        QMdiSubWindow *sub = subWindowOf(doc);
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->geometry(), w->mdiArea()->viewport()->rect());
        // The others are whole windows, not title bars.
        for (frmDoc *otherDoc : w->Documents())
            if (otherDoc != doc)
                QVERIFY2(subWindowOf(otherDoc)->height() > 100, qPrintable(otherDoc->strFile));
        // Restored, the new one takes its own place inside the area.
        sub->showNormal();
        QVERIFY(w->mdiArea()->viewport()->rect().contains(sub->geometry()));
        QVERIFY(sub->geometry() != w->mdiArea()->viewport()->rect());
        UserPrompt::install(nullptr);
    }

    // A dialog closed by its key, with nothing else to take the keyboard: the keys go back to
    // the document they came from, without a click.
    void theKeysComeBackAfterADialog_data()
    {
        // clang-format off
        QTest::addColumn<QString>("dialog");
        QTest::newRow("a message box (the preview refused)") << QStringLiteral("box");
        QTest::newRow("the rename dialog, cancelled") << QStringLiteral("rename");
        QTest::newRow("go to a label, cancelled") << QStringLiteral("goto");
        // clang-format on
    }

    void theKeysComeBackAfterADialog()
    {
        QFETCH(QString, dialog);
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(m_folders.writeScript("keys.txt", QStringLiteral("[@main]\r\n#SAY\r\n你好\r\n")));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        doc->sciMain->SetFocus();
        doc->sciMain->SetSel(3, 3);
        QCOMPARE(QApplication::focusWidget(), doc->sciMain->SCI.data());
        bool closed = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&closed, &watch] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                watch.stop();
                QTest::keyClick(modal, Qt::Key_Escape);
                closed = true;
            }
        });
        watch.start();
        if (dialog == QLatin1String("box"))
            w->ButtonClick(QStringLiteral("zor")); // nothing selected: a real message box says so
        else if (dialog == QLatin1String("rename"))
            QTest::keyClick(doc->sciMain->SCI.data(), Qt::Key_F2);
        else
            QTest::keyClick(doc->sciMain->SCI.data(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(closed); // the rename dialog comes once the search for references is done
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        QCOMPARE(QApplication::focusWidget(), doc->sciMain->SCI.data());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("z"));
        QVERIFY(doc->sciMain->Text().startsWith(QStringLiteral("[@mzain]")));
        doc->sciMain->SetSavePoint();
    }

    void aHandOverWaitsForTheOpenSaveQuestion()
    {
        auto w = MainWindowTest::activeMainWindow();
        const QString npc = m_folders.writeScript("saved.txt", QStringLiteral("[@main]\r\n"));
        const QString handed = m_folders.file(QStringLiteral("handed.txt"));
        QVERIFY(TestFiles::writeAll(handed, Utf8Script));
        w->OpenDoc(npc);
        frmDoc *doc = w->ActiveForm();
        doc->sciMain->ReplaceSel(QStringLiteral("edited "));
        // Another program changes the file: the save asks before writing over it.
        QVERIFY(TestFiles::writeAll(npc, "[@main]\r\nelsewhere\r\n"));

        QObject watcher;
        QStringList asked;
        bool waited = false;
        // Once the save question is answered and the save done, the handed file opens and asks its own.
        whenBoxShows(&watcher, QStringLiteral("提示"), [&](QMessageBox *conversion) {
            asked << conversion->windowTitle();
            conversion->button(QMessageBox::No)->click();
        });
        whenBoxShows(&watcher, QStringLiteral("已修改"), [&](QMessageBox *saveQuestion) {
            asked << saveQuestion->windowTitle();
            // A later start hands a file over while the question waits: nothing opens on top of it.
            w->LinkExecute(handed);
            waited = openBox() == saveQuestion && !w->DocumentOf(handed);
            saveQuestion->button(QMessageBox::Yes)->click();
        });
        QVERIFY(w->SaveDoc(doc));
        QVERIFY(waited);
        QCOMPARE(asked, QStringList({QStringLiteral("已修改")}));
        QTRY_VERIFY(w->DocumentOf(handed));
        QCOMPARE(asked, QStringList({QStringLiteral("已修改"), QStringLiteral("提示")}));
        UserPrompt::install(nullptr);
    }
};

QTEST_MAIN(TestKeysAndFocus)
#include "tst_keysandfocus.moc"
