/** @file tst_navigation.cpp
 *  The navigation aids in the real main window: the label page follows the active document, F12
 *  and Alt+Left jump and come back, find in files opens a hit, the recent files menu. */
#include "BlockFixture.h"
#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "navigate/FindInFilesDialog.h"
#include "navigate/FindResultsPane.h"
#include "navigate/LabelOutline.h"
#include "navigate/LabelOutlinePane.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "navigate/ProblemsPane.h"
#include "platform/ProgramFolder.h"
#include "navigate/RecentFiles.h"
#include "platform/RegularFile.h"
#include "navigate/RenameLabelDialog.h"
#include "main/CheckMenusAndPane.h"
#include "navigate/ScriptDocument.h"
#include "script/ScriptFolder.h"
#include "check/ScriptFolderIndexes.h"
#include "main/ScriptNavigation.h"
#include "ScriptedPrompt.h"
#include "main/SidePanel.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"
#include "controls/ucFolderView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QMouseEvent>
#include <QPointer>
#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBox>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

#include <cstdio>
#include <functional>

using Sc = QsciScintillaBase;

namespace {

const QString Script = QStringLiteral(
    "[@_Startup]\r\n#ACT\r\nGOTO [@main]\r\n\r\n[@main]\r\n#SAY\r\n"
    "你好 <领取奖励/@领取奖励> <迷路/@lost>\r\n\r\n[@领取奖励]\r\n#ACT\r\nGIVE 金创药 1\r\n");

using MenuActions::itemOf;
using MenuActions::menuOf;

} // namespace

class tst_Navigation : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    /// Runs find in files with act run on its dialog once it is up (the dialog is modal).
    void findInFiles(frmMain &w, const std::function<void(FindInFilesDialog *)> &act)
    {
        QTimer::singleShot(0, this, [act] {
            auto *dialog = qobject_cast<FindInFilesDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(dialog);
        });
        w.Navigation()->FindInFiles();
    }

    /// Answers the next rename dialog as a person does: whileOpen runs first, then the name is
    /// typed key by key and Enter pressed; with thenEscape, the dialog asking again is left with
    /// Esc. Each showing adds its count of places to seen. The poll ends with its last answer.
    void answerRename(const QString &name, QStringList *seen, const std::function<void()> &whileOpen = {},
                      bool thenEscape = false)
    {
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        auto typed = std::make_shared<bool>(false);
        connect(poll, &QTimer::timeout, this, [poll, name, seen, whileOpen, thenEscape, typed] {
            auto *dialog = qobject_cast<RenameLabelDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            *seen << QString::number(dialog->placeList()->topLevelItemCount());
            if (*typed || !thenEscape) {
                poll->stop();
                poll->deleteLater();
            }
            if (*typed) {
                QTest::keyClick(dialog->nameBox(), Qt::Key_Escape);
                return;
            }
            *typed = true;
            if (whileOpen)
                whileOpen();
            for (const QChar c : name)
                QTest::sendKeyEvent(QTest::Click, dialog->nameBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::keyClick(dialog->nameBox(), Qt::Key_Return);
        });
        poll->start();
    }

    /// Opens a file of a copy of the block fixture, with its script folder's index ready, and puts
    /// the caret at a place of it.
    clsScintilla *openAt(frmMain &w, const QString &path, int line, int column)
    {
        w.OpenDoc(path);
        frmDoc *doc = w.ActiveForm();
        if (!doc || doc->strFile != path)
            return nullptr;
        const QString root = ScriptFolder::of(path);
        if (!QTest::qWaitFor([&root] { return ScriptFolderIndexes::instance().index(root) != nullptr; }, 10000))
            return nullptr;
        clsScintilla &sci = *doc->sciMain;
        const long at = sci.PositionFromLine(line) + column;
        sci.SetSel(at, at);
        sci.SetFocus();
        return &sci;
    }

    /// Finds text in folder as a person does: the text and the folder typed in, then Enter.
    void findInFiles(frmMain &w, const QString &text, const QString &folder)
    {
        findInFiles(w, [&](FindInFilesDialog *dialog) {
            dialog->textBox()->setCurrentText(text);
            dialog->folderBox()->setText(folder);
            QTest::keyClick(dialog->folderBox(), Qt::Key_Return);
        });
    }

    /// Runs act on the modal dialog about to open once it has the keyboard; a dialog act left
    /// open is closed, so that a failure does not wait for ever.
    void whenDialogActive(const std::function<void(QWidget *)> &act)
    {
        QTimer::singleShot(0, this, [act] {
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            if (dialog && QTest::qWaitFor([&dialog] { return !dialog || dialog->isActiveWindow(); }) && dialog)
                act(dialog);
            if (dialog && dialog->isVisible())
                dialog->close();
        });
    }

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init()
    {
        m_folders.startFresh();
        ResetHighlighters();
    }

    void itemsSitBesideTheMenus()
    {
        frmMain w;
        QMenu *search = menuOf(w, CommandId::MenuSearch);
        const QList<QAction *> items = search->actions();
        QCOMPARE(items.last()->text(), QStringLiteral("在文件中查找(&I)..."));
        QCOMPARE(items.last()->shortcut(), QKeySequence("Ctrl+Shift+F"));
        QCOMPARE(itemOf(w, search, CommandId::JumpToLabel)->shortcut(), QKeySequence(Qt::Key_F12));
        QCOMPARE(itemOf(w, search, CommandId::GoToLabel)->shortcut(), QKeySequence("Ctrl+Shift+O"));
        QCOMPARE(itemOf(w, search, CommandId::FilterLabels)->shortcut(), QKeySequence("Ctrl+Shift+E"));
        QCOMPARE(itemOf(w, search, CommandId::NextResult)->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(itemOf(w, search, CommandId::PreviousResult)->shortcut(), QKeySequence("Shift+F4"));
        QCOMPARE(itemOf(w, search, CommandId::JumpBack)->shortcut(), QKeySequence("Alt+Left"));
        QMenu *file = menuOf(w, CommandId::MenuFile);
        const QList<QAction *> fileItems = file->actions();
        const int recent = int(fileItems.indexOf(w.Navigation()->recentMenu()->menuAction()));
        QCOMPARE(fileItems.at(recent + 2)->text(), QStringLiteral("退出(&E)"));
        QCOMPARE(w.Picture1()->PanelControl1->itemText(2), QStringLiteral("脚本标签"));
    }

    void outlineFollowsTheActiveDocumentAndJumps()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        const QString a = m_folders.writeScript("a.txt", Script);
        const QString b = m_folders.writeScript("b.txt", QStringLiteral("[@other]\r\n"));
        w->OpenDoc(a);
        w->Picture1()->PanelControl1->setCurrentIndex(2);
        LabelOutlinePane *pane = w->Navigation()->outlinePane();
        QTRY_COMPARE(pane->list()->model()->rowCount(), 3);
        w->OpenDoc(b);
        QTRY_COMPARE(pane->list()->model()->rowCount(), 1);
        w->OpenDoc(a); // already open: it becomes active again
        QTRY_COMPARE(pane->list()->model()->rowCount(), 3);

        // A click on a label puts the caret on its line and gives the document the focus.
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        // The page and the jumps read the document once, together.
        QCOMPARE(pane->outline(), w->ActiveForm()->scriptDocument()->reading());
        const QModelIndex third = pane->list()->model()->index(2, 0);
        QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, pane->list()->visualRect(third).center());
        QCOMPARE(sci.GetCurLine(), 8L);

        // F12 on a choice's reference, Alt+Left back.
        const QByteArray utf8 = Script.toUtf8();
        const long choice = long(utf8.indexOf("@领取奖励>")) + 4;
        sci.SetCurrentPosition(choice);
        sci.SetSel(choice, choice);
        sci.SetFocus();
        QTest::keyClick(sci.SCI, Qt::Key_F12);
        QCOMPARE(sci.GetCurLine(), 8L);
        QTest::keyClick(sci.SCI, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(sci.GetCurPos(), choice);

        // A label that is not there: a tip at the caret says so, the status bar keeps its panels
        // and nothing moves.
        const long lost = long(utf8.indexOf("@lost")) + 2;
        sci.SetSel(lost, lost);
        QTest::keyClick(sci.SCI, Qt::Key_F12);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("未找到标签 @lost"));
        QVERIFY(w->statusBar()->currentMessage().isEmpty());
        QCOMPARE(sci.GetCurPos(), lost);
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// F12 across a script folder copied from the fixtures: each form real scripts write.
    void jumpsAsTheServerReadsAndAcrossFiles()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(QStringLiteral(TEST_DATA_DIR "/script/Envir"), tree.path()));
        const QString merchant = tree.filePath(QStringLiteral("Market_def/商人.txt"));
        const QString called = tree.filePath(QStringLiteral("QuestDiary/封号系统/群英封号.txt"));
        w->OpenDoc(merchant);
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        clsScintilla &sci = *doc->sciMain;
        const QByteArray text = Cp936::decode(TestFiles::readAll(merchant)).toUtf8();
        const auto pressF12At = [&](const QByteArray &needle, int offset) {
            const long at = long(text.indexOf(needle)) + offset;
            w->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(doc->parentWidget()));
            sci.SetSel(at, at);
            sci.SetFocus();
            QTest::keyClick(sci.SCI, Qt::Key_F12);
            return at;
        };
        struct Case {
            const char *needle;
            int offset;
            long line;
        };
        const Case inFile[] = {
            {"@QUEST1_1_1", 3, 14},      // another letter case
            {"@Main", 2, 1},             // goto in another letter case
            {"@进入 地藏王殿>", 11, 21}, // a blank in the name, caret after the blank
            {"@钢盔甲(男)>", 1, 25},     // the longer namesake
            {"@钢盔甲>", 1, 24},         // the shorter one
            {"@存仓(", 1, 26},           // arguments
            {"@viewPrize&2", 2, 27},     // arguments after "&"
            {"@@名字", 2, 28},           // an input label
        };
        for (const Case &c : inFile) {
            const long from = pressF12At(c.needle, c.offset);
            QCOMPARE(w->ActiveForm(), doc);
            QVERIFY2(sci.GetCurLine() == c.line, c.needle);
            QTest::keyClick(sci.SCI, Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(sci.GetCurPos(), from);
        }

        // A #CALL line opens the called file at its label; Alt+Left comes back across files.
        const long call = pressF12At("#CALL", 2);
        frmDoc *other = w->ActiveForm();
        QVERIFY(other && other != doc);
        QCOMPARE(other->strFile, called);
        QCOMPARE(other->sciMain->GetCurLine(), 1L);
        QTest::keyClick(other->sciMain->SCI, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(w->ActiveForm(), doc);
        QCOMPARE(sci.GetCurPos(), call);
        // A label the call brought in leads there too; the open document is reused.
        pressF12At("goto @战士群英封号", 9);
        QCOMPARE(w->ActiveForm(), other);
        QCOMPARE(w->Documents().size(), 2);
        // Doubled backslashes, a folder and a file in other letter cases than the call's.
        pressF12At("#call", 3);
        QCOMPARE(w->ActiveForm()->strFile, tree.filePath(QStringLiteral("QuestDiary/Sub/Called.TXT")));
        QCOMPARE(w->ActiveForm()->sciMain->GetCurLine(), 0L);

        // A call whose file is not there: the tip says so where the label notices show.
        w->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(doc->parentWidget()));
        sci.SetSel(0, 0);
        sci.ReplaceSel(QStringLiteral("#CALL [\\没有.txt] @甲\r\n"));
        QTest::keyClick(sci.SCI, Qt::Key_Up);
        QTest::keyClick(sci.SCI, Qt::Key_F12);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("未找到文件 \\没有.txt"));
        QCOMPARE(w->ActiveForm(), doc);
        prompt.answers = {QMessageBox::No, QMessageBox::No, QMessageBox::No};
    }

    /// The results pane takes the lower part of the document area: the caret's line of a
    /// maximised document, seen at the bottom of the view before, is still seen above the pane;
    /// a view scrolled away from the caret stays where it was.
    void resultsPaneKeepsTheCaretLineInSight()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir dir;
        QString text;
        for (int i = 0; i < 300; ++i)
            text += i == 200 ? QStringLiteral("[@底部]\r\n") : QStringLiteral("#SAY 第%1行 <去/@底部>\r\n").arg(i);
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        QVERIFY(TestFiles::writeAll(path, Cp936::encode(text)));
        w->OpenDoc(path);
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        w->resize(900, 700);
        w->mdiArea()->activeSubWindow()->showMaximized(); // the document takes the whole area
        QTRY_VERIFY(sci.SendEditor(Sc::SCI_LINESONSCREEN) > 10);
        const auto firstShown = [&] { return sci.SendEditor(Sc::SCI_GETFIRSTVISIBLELINE); };
        const auto linesShown = [&] { return sci.SendEditor(Sc::SCI_LINESONSCREEN); };
        const long caretLine = 200;
        sci.SendEditor(Sc::SCI_GOTOPOS, sci.PositionFromLine(caretLine) + 2);
        sci.SendEditor(Sc::SCI_SETFIRSTVISIBLELINE, caretLine - linesShown() + 1);
        QCOMPARE(firstShown() + linesShown() - 1, caretLine);
        sci.SetFocus();

        const long linesBefore = linesShown();
        QTest::keyClick(sci.SCI, Qt::Key_F12, Qt::ShiftModifier);
        FindResultsPane *results = w->Navigation()->resultsPane();
        QTRY_VERIFY(results->isVisible());
        QTRY_VERIFY(linesShown() < linesBefore);
        QCoreApplication::processEvents(); // what the opening left to do once the sizes settle
        QVERIFY(firstShown() <= caretLine && caretLine < firstShown() + linesShown());
        QCOMPARE(sci.GetCurLine(), caretLine);

        // Closed, the view scrolled to the top away from the caret, opened again: left there.
        emit results->closeRequested();
        QTRY_VERIFY(!results->isVisible());
        sci.SendEditor(Sc::SCI_SETFIRSTVISIBLELINE, 0);
        w->Navigation()->showBottomPane(results);
        QVERIFY(results->isVisible());
        QCoreApplication::processEvents(); // what the opening left to do once the sizes settle
        QCOMPARE(firstShown(), 0L);
    }

    /// Shift+F12 lists who comes to a label; F2 renames it everywhere, one undo step per open
    /// document, the closed caller saved byte for byte.
    void referencesAndRenameAcrossTheFolder()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(QStringLiteral(TEST_DATA_DIR "/script/Envir"), tree.path()));
        const QString merchant = tree.filePath(QStringLiteral("Market_def/商人.txt"));
        const QString called = tree.filePath(QStringLiteral("QuestDiary/封号系统/群英封号.txt"));
        const QByteArray merchantBytes = TestFiles::readAll(merchant);
        w->OpenDoc(called);
        frmDoc *doc = w->ActiveForm();
        clsScintilla &sci = *doc->sciMain;
        const QString original = sci.GetText();
        const long onLabel = long(original.toUtf8().indexOf("[@战士群英封号]")) + 2;
        sci.SetSel(onLabel, onLabel);
        sci.SetFocus();

        QTest::keyClick(sci.SCI, Qt::Key_F12, Qt::ShiftModifier);
        FindResultsPane *results = w->Navigation()->resultsPane();
        QTRY_VERIFY(results->isVisible());
        QTRY_COMPARE(results->tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *file = results->tree()->topLevelItem(0);
        QCOMPARE(file->data(0, FindResultsPane::PathRole).toString(), merchant);
        QCOMPARE(file->childCount(), 2);
        QCOMPARE(file->child(0)->data(0, FindResultsPane::LineRole).toInt(), 11); // the #CALL line
        QCOMPARE(file->child(1)->data(0, FindResultsPane::LineRole).toInt(), 19); // goto after it
        QVERIFY(results->summaryLabel()->text().contains(QStringLiteral("2 处引用")));
        // A double click goes there: the caller opens with the call's label selected.
        const QRect row = results->tree()->visualItemRect(file->child(0));
        QTest::mouseClick(results->tree()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(results->tree()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(w->ActiveForm()->strFile, merchant);
        QCOMPARE(w->ActiveForm()->sciMain->GetCurLine(), 11L);
        QCOMPARE(w->ActiveForm()->sciMain->SelText(), QStringLiteral("战士群英封号"));
        // Closed again, so that the rename below changes it on disk.
        w->mdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(w->Documents().size(), 1);
        w->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(doc->parentWidget()));
        QCOMPARE(w->ActiveForm(), doc);
        sci.SetSel(onLabel, onLabel);

        // A name that exists already is refused, and the dialog asks again; Esc leaves it.
        QStringList seen;
        answerRename(QStringLiteral("领取封号"), &seen, {}, true);
        QTest::keyClick(sci.SCI, Qt::Key_F2);
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.first(), QStringLiteral("3"));
        QVERIFY(prompt.shown.last().text.contains(QStringLiteral("已存在")));
        QCOMPARE(sci.GetText(), original);

        // The rename itself: the definition here, the #CALL and the goto in the closed caller.
        seen.clear();
        prompt.shown.clear();
        answerRename(QStringLiteral("战士封号"), &seen);
        // The dialog took the activation with it: the window gets it back, as a click would.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        sci.SetFocus();
        QTest::keyClick(sci.SCI, Qt::Key_F2);
        QTRY_COMPARE(seen.size(), 1);
        QTRY_COMPARE(prompt.shown.size(), 1);
        QVERIFY2(prompt.shown.first().text.contains(QDir::toNativeSeparators(merchant)),
                 qPrintable(prompt.shown.first().text));
        QCOMPARE(sci.GetText(),
                 QString(original).replace(QStringLiteral("[@战士群英封号]"), QStringLiteral("[@战士封号]")));
        QCOMPARE(TestFiles::readAll(merchant),
                 QByteArray(merchantBytes)
                     .replace(Cp936::encode(QStringLiteral("战士群英封号")), Cp936::encode(QStringLiteral("战士封号"))));
        // One undo step brings the document back.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        sci.SetFocus();
        QTest::keyClick(sci.SCI, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(sci.GetText(), original);
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// Files named in GBK bytes, as a Windows archive leaves them, show as their characters in the
    /// rename dialog and in its report.
    void renameShowsNamesInGbkBytes()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        TestFiles::TemporaryFolder tree;
        QVERIFY(TestFiles::copyTree(QStringLiteral(TEST_DATA_DIR "/script/Envir"), tree.path()));
        QString merchant = tree.filePath(QStringLiteral("Market_def/商人.txt"));
        QString called = tree.filePath(QStringLiteral("QuestDiary/封号系统/群英封号.txt"));
        for (QString *path : {&merchant, &called}) {
            const QFileInfo info(*path);
            const QString gbk = info.path() + '/' + FileNameFromBytes(Cp936::encode(info.fileName()));
            QCOMPARE(::rename(FileNameBytes(*path).constData(), FileNameBytes(gbk).constData()), 0);
            *path = gbk;
        }
        w->OpenDoc(called);
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        const long onLabel = long(sci.GetText().toUtf8().indexOf("[@战士群英封号]")) + 2;
        sci.SetSel(onLabel, onLabel);
        sci.SetFocus();

        QStringList rows;
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&rows, poll] {
            auto *dialog = qobject_cast<RenameLabelDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->deleteLater();
            for (int i = 0; i < dialog->placeList()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = dialog->placeList()->topLevelItem(i);
                rows << row->text(0) + '|' + row->toolTip(0);
            }
            for (const QChar c : QStringLiteral("战士封号"))
                QTest::sendKeyEvent(QTest::Click, dialog->nameBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::keyClick(dialog->nameBox(), Qt::Key_Return);
        });
        poll->start(20);
        QTest::keyClick(sci.SCI, Qt::Key_F2);
        QTRY_COMPARE(prompt.shown.size(), 1);
        const QString shownCalled = tree.path() + QStringLiteral("/QuestDiary/封号系统/群英封号.txt");
        const QString shownMerchant = tree.path() + QStringLiteral("/Market_def/商人.txt");
        rows.sort();
        QStringList expected{QStringLiteral("群英封号.txt|") + shownCalled, QStringLiteral("商人.txt|") + shownMerchant,
                             QStringLiteral("商人.txt|") + shownMerchant};
        expected.sort();
        QCOMPARE(rows, expected);
        const QString report = prompt.shown.first().text;
        QVERIFY2(report.contains(QStringLiteral("尚未保存）：\n群英封号.txt")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("已保存的文件：\n") + shownMerchant), qPrintable(report));
        QByteArray saved;
        QVERIFY(ReadRegularFile(merchant, saved) == FileProblem::None);
        QVERIFY(saved.contains(Cp936::encode(QStringLiteral("战士封号"))));
        prompt.answers = {QMessageBox::No};
    }

    /// F12 on each reference of the block fixture lands where the table of the fixture says: the
    /// reference's own block, its caller's label, a label a called block brings in; a notice for
    /// the server's own and for nothing; text that names no label does nothing.
    void jumpsFollowTheBlockFixture_data()
    {
        // clang-format off
        QTest::addColumn<int>("row");
        for (int i = 0; i < BlockFixture::references().size(); ++i)
            QTest::newRow(BlockFixture::references().at(i).row) << i;
        // clang-format on
    }

    void jumpsFollowTheBlockFixture()
    {
        QFETCH(int, row);
        const BlockFixture::Reference &reference = BlockFixture::references().at(row);
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(BlockFixture::envir(), tree.path()));
        const QString file = tree.filePath(QString::fromUtf8(reference.file));
        const int column = BlockFixture::columnOf(BlockFixture::utf8Of(file), reference);
        clsScintilla *sci = openAt(*w, file, reference.line - 1, column + 1);
        QVERIFY(sci);
        frmDoc *doc = w->ActiveForm();
        const long from = sci->GetCurPos();
        QToolTip::hideText();
        QTest::keyClick(sci->SCI, Qt::Key_F12);
        const QString leadsTo = QString::fromUtf8(reference.leadsTo);
        if (leadsTo.contains(QLatin1Char(':'))) {
            const QString target = tree.filePath(leadsTo.section(QLatin1Char(':'), 0, 0));
            QTRY_COMPARE(w->ActiveForm()->strFile, target);
            QTRY_COMPARE(w->ActiveForm()->sciMain->GetCurLine(), leadsTo.section(QLatin1Char(':'), 1).toLong() - 1);
        } else {
            if (leadsTo == QLatin1String("server"))
                QTRY_VERIFY2(QToolTip::text().contains(QStringLiteral("由服务器处理")), qPrintable(QToolTip::text()));
            else if (leadsTo.isEmpty())
                QTRY_VERIFY2(QToolTip::text().startsWith(QStringLiteral("未找到标签 @")), qPrintable(QToolTip::text()));
            else
                QVERIFY(QToolTip::text().isEmpty());
            QCOMPARE(w->ActiveForm(), doc);
            QCOMPARE(sci->GetCurPos(), from);
        }
        prompt.answers = {QMessageBox::No, QMessageBox::No, QMessageBox::No};
    }

    /// F2 on the caller's "[@main]": every reference the table leads there changes (in the caller,
    /// in two called blocks of one file and in a block of another file, in any letter case), the
    /// block nobody calls keeps its "@main", and the closed files are written byte for byte.
    void renameAcrossCallerAndCalledBlocks()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(BlockFixture::envir(), tree.path()));
        // What each file must become: the name replaced at the places the table leads to @main.
        QHash<QString, QList<QByteArray>> expected;
        for (const char *file : {BlockFixture::Merchant, BlockFixture::Quests, BlockFixture::Prize})
            expected.insert(QString::fromUtf8(file),
                            BlockFixture::utf8Of(tree.filePath(QString::fromUtf8(file))).split('\n'));
        const QByteArray newName = QStringLiteral("首页").toUtf8();
        const auto rename = [&](const QString &file, int line, int nameColumn) {
            QByteArray &text = expected[file][line - 1];
            text.replace(nameColumn, 4, newName);
        };
        rename(QString::fromUtf8(BlockFixture::Merchant), 4, 2); // the label itself
        int places = 1;
        for (const BlockFixture::Reference &reference : BlockFixture::references()) {
            if (QByteArray(reference.leadsTo) != "Market_Def/商人.txt:4")
                continue;
            const QString file = QString::fromUtf8(reference.file);
            rename(file, reference.line, BlockFixture::columnOf(expected.value(file).join('\n'), reference) + 1);
            ++places;
        }
        const QString merchant = tree.filePath(QString::fromUtf8(BlockFixture::Merchant));
        clsScintilla *sci = openAt(*w, merchant, 3, 3);
        QVERIFY(sci);
        const QString original = sci->GetText();
        QStringList seen;
        answerRename(QStringLiteral("首页"), &seen);
        QTest::keyClick(sci->SCI, Qt::Key_F2);
        QTRY_COMPARE(prompt.shown.size(), 1);
        QCOMPARE(seen, QStringList{QString::number(places)});
        QVERIFY2(prompt.shown.first().text.contains(QStringLiteral("共更改 %1 处").arg(places)),
                 qPrintable(prompt.shown.first().text));
        QVERIFY2(!prompt.shown.first().text.contains(QStringLiteral("新的错误")), qPrintable(prompt.shown.first().text));
        QCOMPARE(sci->GetText().toUtf8(), expected.value(QString::fromUtf8(BlockFixture::Merchant)).join('\n'));
        for (const char *file : {BlockFixture::Quests, BlockFixture::Prize})
            QCOMPARE(TestFiles::readAll(tree.filePath(QString::fromUtf8(file))),
                     Cp936::encode(QString::fromUtf8(expected.value(QString::fromUtf8(file)).join('\n'))));
        // The open caller takes one undo step back.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        sci->SetFocus();
        QTest::keyClick(sci->SCI, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(sci->GetText(), original);
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// Shift+F12 and F2 on a label a called file repeats in three blocks: only its own block's
    /// references are listed and renamed.
    void referencesOfABlockLabelStayInItsBlock()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(BlockFixture::envir(), tree.path()));
        const QString quests = tree.filePath(QString::fromUtf8(BlockFixture::Quests));
        clsScintilla *sci = openAt(*w, quests, 16, 3); // "[@下一步]" of the second block
        QVERIFY(sci);
        QTest::keyClick(sci->SCI, Qt::Key_F12, Qt::ShiftModifier);
        FindResultsPane *results = w->Navigation()->resultsPane();
        QTRY_COMPARE(results->tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *file = results->tree()->topLevelItem(0);
        QCOMPARE(file->data(0, FindResultsPane::PathRole).toString(), quests);
        QCOMPARE(file->childCount(), 2);
        QCOMPARE(file->child(0)->data(0, FindResultsPane::LineRole).toInt(), 12);
        QCOMPARE(file->child(1)->data(0, FindResultsPane::LineRole).toInt(), 15);

        QList<QByteArray> expected = sci->GetText().toUtf8().split('\n');
        for (const int line : {12, 15, 16})
            expected[line].replace(QStringLiteral("下一步").toUtf8(), QStringLiteral("第三步").toUtf8());
        QStringList seen;
        answerRename(QStringLiteral("第三步"), &seen);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        sci->SetFocus();
        QTest::keyClick(sci->SCI, Qt::Key_F2);
        QTRY_COMPARE(prompt.shown.size(), 1);
        QCOMPARE(seen, QStringList{"3"});
        QCOMPARE(sci->GetText().toUtf8(), expected.join('\n'));
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// A reference that the search could not see (written into a closed file while the rename
    /// dialog was open) is an error after the rename, and the rename's report says so.
    void renameReportsWhatItBroke()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(BlockFixture::envir(), tree.path()));
        const QString prize = tree.filePath(QString::fromUtf8(BlockFixture::Prize));
        clsScintilla *sci = openAt(*w, tree.filePath(QString::fromUtf8(BlockFixture::Merchant)), 3, 3); // "[@main]"
        QVERIFY(sci);
        QStringList seen;
        answerRename(QStringLiteral("首页"), &seen, [&prize] {
            QByteArray bytes = TestFiles::readAll(prize);
            bytes.replace("}\r\n", Cp936::encode(QStringLiteral("<再回/@main>\r\n}\r\n")));
            TestFiles::writeAll(prize, bytes);
        });
        QTest::keyClick(sci->SCI, Qt::Key_F2);
        QTRY_COMPARE(prompt.shown.size(), 1);
        const QString report = prompt.shown.first().text;
        QVERIFY2(report.contains(QStringLiteral("改名后检查发现新的错误")), qPrintable(report));
        QVERIFY2(report.contains(QDir::toNativeSeparators(prize) + QStringLiteral(":8: 未定义的标签 @main")),
                 qPrintable(report));
        QCOMPARE(prompt.shown.first().icon, QMessageBox::Warning);
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// After "@" in a called block, completion offers what a reference there would find: the
    /// block's labels and its caller's, not another block's.
    void completionOffersWhatTheBlockSees()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(BlockFixture::envir(), tree.path()));
        clsScintilla *sci = openAt(*w, tree.filePath(QString::fromUtf8(BlockFixture::Quests)), 12, 0);
        QVERIFY(sci);
        Sc *view = sci->SCI;
        const auto type = [view](const QString &text) {
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        const auto active = [view] { return view->SendScintilla(Sc::SCI_AUTOCACTIVE) != 0; };
        const auto chosen = [view] {
            QByteArray text(1024, '\0');
            view->SendScintilla(Sc::SCI_AUTOCGETCURRENTTEXT, 0UL, text.data());
            return QString::fromUtf8(text.constData());
        };
        // A new line of the second block's dialogue.
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Return);
        type(QStringLiteral("<去/@mai"));
        QVERIFY(active());
        QCOMPARE(chosen(), QStringLiteral("main")); // the caller's
        QTest::keyClick(view, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Return);
        type(QStringLiteral("<去/@第二"));
        QVERIFY(active());
        QCOMPARE(chosen(), QStringLiteral("任务二的第二段")); // the block's own
        QTest::keyClick(view, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Return);
        type(QStringLiteral("<去/@任务三"));
        QVERIFY(!active()); // the third block's label is not seen from the second
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// The lists offered while typing, driven by keys in the real window.
    void completionWhileTyping()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        QVERIFY(TestFiles::copyTree(QStringLiteral(TEST_DATA_DIR "/script/Envir"), tree.path()));
        w->OpenDoc(tree.filePath(QStringLiteral("Market_def/商人.txt")));
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        Sc *view = sci.SCI;
        sci.SetFocus();
        const auto type = [view](const QString &text) {
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, view, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        };
        const auto active = [view] { return view->SendScintilla(Sc::SCI_AUTOCACTIVE) != 0; };
        const auto chosen = [view] {
            QByteArray text(1024, '\0');
            view->SendScintilla(Sc::SCI_AUTOCGETCURRENTTEXT, 0UL, text.data());
            return QString::fromUtf8(text.constData());
        };
        const auto caretLine = [&sci] {
            const long line = sci.GetCurLine();
            return sci.GetText().split(QStringLiteral("\r\n")).value(int(line));
        };
        const auto newLine = [view] {
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_Return);
        };

        // After "@" in a choice: the labels, narrowed as one types; Esc closes without a change.
        newLine();
        type(QStringLiteral("<去/@"));
        QVERIFY2(active(), qPrintable(caretLine()));
        type(QStringLiteral("盔"));
        QVERIFY(active());
        QVERIFY2(chosen().contains(QStringLiteral("盔")), qPrintable(chosen()));
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!active());
        QCOMPARE(caretLine(), QStringLiteral("<去/@盔"));
        // A single entry left is not taken on its own; Enter takes it.
        newLine();
        type(QStringLiteral("<去/@exi"));
        QVERIFY(active());
        QCOMPARE(caretLine(), QStringLiteral("<去/@exi"));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(caretLine(), QStringLiteral("<去/@exit"));

        // After "GOTO ": the labels with their "@".
        newLine();
        type(QStringLiteral("GOTO "));
        QVERIFY(active());
        QVERIFY(chosen().startsWith(QLatin1Char('@')));
        QTest::keyClick(view, Qt::Key_Escape);

        // After "#CALL [": the files of the script folder, as a call writes them.
        newLine();
        type(QStringLiteral("#CALL [sub"));
        QVERIFY(active());
        QCOMPARE(chosen(), QStringLiteral("\\Sub\\Called.TXT"));
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(caretLine(), QStringLiteral("#CALL [\\Sub\\Called.TXT"));

        // A command at the start of a line, with its arguments, help and kind.
        newLine();
        type(QStringLiteral("GIV"));
        QVERIFY2(active(), qPrintable(caretLine()));
        QCOMPARE(chosen(), QStringLiteral("GIVE 物品名 [数量] — 给予玩家指定物品或金币（动作）"));
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!active());
        QCOMPARE(caretLine(), QStringLiteral("GIV"));
        type(QStringLiteral("E"));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(caretLine(), QStringLiteral("GIVE"));
        prompt.answers = {QMessageBox::No, QMessageBox::No};
    }

    /// "@exit" leads to the server, not to a missing label: F12 says so, and completion offers the
    /// server's labels beside the script's own.
    void theServersOwnLabels()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(m_folders.writeScript("server.txt", QStringLiteral("[@main]\r\n#SAY\r\n再见 <离开/@exit>\r\n")));
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        Sc *view = sci.SCI;
        const long exit = long(sci.GetText().toUtf8().indexOf("@exit")) + 2;
        sci.SetSel(exit, exit);
        sci.SetFocus();
        QTest::keyClick(view, Qt::Key_F12);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("@exit 由服务器处理（结束对话或商人功能），脚本中没有这个标签"));
        QCOMPARE(sci.GetCurPos(), exit);

        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Return);
        for (const QChar c : QStringLiteral("<买/@bu"))
            QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QVERIFY(view->SendScintilla(Sc::SCI_AUTOCACTIVE));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(sci.GetText().split(QStringLiteral("\r\n")).value(int(sci.GetCurLine())), QStringLiteral("<买/@buy"));
        sci.SetSavePoint();
    }

    /// Ctrl+Shift+O: the labels narrowed by what is typed, Down to the next one, Enter goes there;
    /// Alt+Left comes back.
    void goToALabelByItsName()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(
            m_folders.writeScript("byname.txt",
                                  QStringLiteral("[@main]\r\n#SAY\r\n<去/@领取奖励>\r\n\r\n[@领取奖励]\r\n"
                                                 "#ACT\r\nGIVE 金创药 1\r\n\r\n[@领取奖励2]\r\n#ACT\r\nclose\r\n")));
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        sci.SetFocus();
        QString title;
        int shown = -1;
        whenDialogActive([&](QWidget *dialog) {
            title = dialog->windowTitle();
            for (const QChar c : QStringLiteral("奖励"))
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            shown = dialog->findChild<QTreeView *>()->model()->rowCount();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(sci.SCI, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(title, QStringLiteral("转到标签"));
        QCOMPARE(shown, 2);
        QCOMPARE(sci.GetCurLine(), 8L);
        QTRY_COMPARE(QApplication::focusWidget(), sci.SCI.data());
        QTest::keyClick(sci.SCI, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(sci.GetCurLine(), 0L);

        // Esc leaves the caret where it is.
        whenDialogActive([](QWidget *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        QTest::keyClick(sci.SCI, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sci.GetCurLine(), 0L);
    }

    /// Ctrl+Shift+E puts the keys into the "脚本标签" page's filter; Enter goes to the first label left.
    void aKeyIntoTheLabelFilter()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(m_folders.writeScript("filter.txt", Script));
        clsScintilla &sci = *w->ActiveForm()->sciMain;
        sci.SetFocus();
        QTest::keyClick(sci.SCI, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        LabelOutlinePane *pane = w->Navigation()->outlinePane();
        QCOMPARE(w->Picture1()->PanelControl1->currentWidget(), pane);
        QCOMPARE(QApplication::focusWidget(), pane->filterBox());
        for (const QChar c : QStringLiteral("奖励"))
            QTest::sendKeyEvent(QTest::Click, pane->filterBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTRY_COMPARE(pane->list()->model()->rowCount(), 1);
        QTest::keyClick(pane->filterBox(), Qt::Key_Return);
        QCOMPARE(sci.GetCurLine(), 8L);
        QCOMPARE(QApplication::focusWidget(), sci.SCI.data());
    }

    /// F4 / Shift+F4 go through the places of the list shown last: the find results, then the
    /// problems once those are shown; round the end.
    void f4StepsThroughTheListShownLast()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        const QString a = tree.filePath("a.txt");
        const QString b = tree.filePath("b.txt");
        TestFiles::writeAll(a, Cp936::encode(QStringLiteral("奖励\r\n\r\n领取奖励\r\n")));
        TestFiles::writeAll(b,
                            Cp936::encode(QStringLiteral("[@main]\r\n#SAY\r\n<去/@没有>\r\n奖励\r\n<回/@也没有>\r\n")));
        findInFiles(*w, QStringLiteral("奖励"), tree.path());
        FindResultsPane *results = w->Navigation()->resultsPane();
        QTRY_VERIFY(!results->job()->isRunning());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const auto place = [&w] {
            frmDoc *doc = w->ActiveForm();
            return doc
                ? QStringLiteral("%1:%2").arg(QFileInfo(doc->strFile).fileName()).arg(doc->sciMain->GetCurLine() + 1)
                : QString();
        };
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w.get(), Qt::Key_F4);
            visited << place();
            QCOMPARE(w->ActiveForm()->sciMain->SelText(), QStringLiteral("奖励"));
        }
        QCOMPARE(visited, QStringList({"a.txt:1", "a.txt:3", "b.txt:4", "a.txt:1"}));
        QTest::keyClick(w.get(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(place(), QStringLiteral("b.txt:4"));

        // The problems of b.txt shown: F4 goes through those now.
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(w->Checking()->problemsPane()->count(), 2);
        QTest::keyClick(w.get(), Qt::Key_F4);
        QCOMPARE(place(), QStringLiteral("b.txt:3"));
        QTest::keyClick(w.get(), Qt::Key_F4);
        QCOMPARE(place(), QStringLiteral("b.txt:5"));
        QCOMPARE(QApplication::focusWidget(), w->ActiveForm()->sciMain->SCI.data());
    }

    void findInFilesOpensAHit()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        QTemporaryDir tree;
        const QString target = tree.filePath("npc.txt");
        TestFiles::writeAll(target, Cp936::encode(QStringLiteral("#SAY\r\n你好\r\n领取奖励\r\n")));
        TestFiles::writeAll(tree.filePath("other.txt"), Cp936::encode(QStringLiteral("没有\r\n")));

        findInFiles(*w, QStringLiteral("奖励"), tree.path());
        FindResultsPane *results = w->Navigation()->resultsPane();
        QVERIFY(results->isVisible());
        QTRY_COMPARE(results->tree()->topLevelItemCount(), 1);
        QTRY_VERIFY(!results->job()->isRunning());
        QTreeWidgetItem *hit = results->tree()->topLevelItem(0)->child(0);
        const QRect rect = results->tree()->visualItemRect(hit);
        QTest::mouseClick(results->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(results->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        QCOMPARE(doc->strFile, target);
        QCOMPARE(doc->sciMain->SelText(), QStringLiteral("奖励"));
        QCOMPARE(doc->sciMain->GetCurLine(), 2L);
        QCOMPARE(RecentFiles::list().first(), target);
    }

    void findInFilesStartsInTheChosenFolder()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        w->OpenDoc(m_folders.writeScript("here.txt", QStringLiteral("[@a]\r\n")));
        QTemporaryDir browsed;
        QString offered;
        const auto offeredFolder = [&] {
            findInFiles(*w, [&](FindInFilesDialog *dialog) {
                offered = dialog->folderBox()->text();
                dialog->reject();
            });
            return offered;
        };
        // The browser's computer item is no folder choice: the document's folder is offered.
        QCOMPARE(offeredFolder(), m_folders.home.path());
        w->Picture1()->folderView()->path(browsed.path());
        QCOMPARE(offeredFolder(), browsed.path() + QLatin1Char('/'));
    }

    // The dialog offers the last search's folder, file types and options again, in this run and
    // in the next one.
    void findInFilesKeepsItsChoices()
    {
        ScriptedPrompt prompt;
        QTemporaryDir tree;
        TestFiles::writeAll(tree.filePath("npc.ini"), Cp936::encode(QStringLiteral("领取奖励\r\n")));
        FindInFilesQuery used;
        used.text = QStringLiteral("奖励");
        used.folder = tree.path();
        used.patterns = QStringList{QStringLiteral("*.ini;*.txt")};
        used.subfolders = false;
        used.options.wholeWord = true;
        used.options.matchCase = true;
        FindInFilesQuery offered;
        const auto search = [&](frmMain &w, bool accept) {
            findInFiles(w, [&, accept](FindInFilesDialog *dialog) {
                offered = dialog->query();
                if (!accept) {
                    dialog->reject();
                    return;
                }
                dialog->setQuery(used);
                QTest::keyClick(dialog->patternBox(), Qt::Key_Return);
            });
        };
        {
            auto w = MainWindowTest::activeMainWindow();
            search(*w, true);
            QTRY_VERIFY(!w->Navigation()->resultsPane()->job()->isRunning());
            search(*w, false);
        }
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(offered.text, used.text);
            QCOMPARE(offered.folder, used.folder);
            QCOMPARE(offered.patterns, used.patterns);
            QCOMPARE(offered.subfolders, false);
            QVERIFY(offered.options.wholeWord && offered.options.matchCase && !offered.options.regularExpression);
            auto w = MainWindowTest::activeMainWindow(); // the next run of the program
            search(*w, false);
        }
    }

    // The results pane opens at a third of the document area, and at the height it was dragged to
    // once it has been.
    void theResultsPaneOpensAtAThird()
    {
        ScriptedPrompt prompt;
        QTemporaryDir tree;
        TestFiles::writeAll(tree.filePath("npc.txt"), Cp936::encode(QStringLiteral("领取奖励\r\n")));
        const auto search = [&](frmMain &w) {
            findInFiles(w, QStringLiteral("奖励"), tree.path());
            QTRY_VERIFY(!w.Navigation()->resultsPane()->job()->isRunning());
        };
        auto w = MainWindowTest::activeMainWindow();
        w->resize(1000, 900);
        QSplitter *column = w->DocumentColumn();
        search(*w);
        // The results sit in the bottom panes' tabs, which the splitter sizes.
        QWidget *results = w->Navigation()->bottomPanes();
        const int third = (column->height() - column->handleWidth()) / 3;
        QVERIFY2(qAbs(results->height() - third) <= 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(results->height()).arg(column->height())));

        // Dragged higher by 100 pixels: closed and opened again, and in the next run, it keeps that.
        QSplitterHandle *handle = column->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(0, 100)),
                         handle->mapToGlobal(QPointF(grip - QPoint(0, 100))), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 100));
        const int dragged = results->height();
        QCOMPARE(dragged, third + 100);
        results->hide();
        search(*w);
        QCOMPARE(results->height(), dragged);
        w.reset();
        auto again = MainWindowTest::activeMainWindow();
        again->resize(1000, 900);
        search(*again);
        QCOMPARE(again->Navigation()->bottomPanes()->height(), dragged);
    }

    void recentFilesMenu()
    {
        ScriptedPrompt prompt;
        auto w = MainWindowTest::activeMainWindow();
        const QString kept = m_folders.writeScript("kept.txt", QStringLiteral("[@a]\r\n"));
        for (const QString &path : RecentFiles::list())
            RecentFiles::remove(path);
        RecentFiles::add(m_folders.file("gone.txt"));
        RecentFiles::add(kept);
        QMenu *recent = w->Navigation()->recentMenu();
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 2);
        QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("&1 ") + kept);
        recent->actions().at(1)->trigger(); // the file is gone
        QVERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("文件已不存在")));
        QVERIFY(!RecentFiles::list().contains(m_folders.file("gone.txt")));
        QVERIFY(w->Documents().isEmpty());
        recent->actions().at(0)->trigger();
        QCOMPARE(w->ActiveForm()->strFile, kept);
    }
};

QTEST_MAIN(tst_Navigation)
#include "tst_navigation.moc"
