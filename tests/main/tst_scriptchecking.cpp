/** @file tst_scriptchecking.cpp
 *  The script check in the real main window: squiggles under the findings of an open script with
 *  their tips, F8 / Shift+F8, the "问题" tab beside the find results that follows the active
 *  document and typing, and the check of a whole folder with its list grouped by file. */
#include "navigate/LabelOutline.h"
#include "navigate/OpenDocumentCheck.h"
#include "navigate/ScriptDocument.h"
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "navigate/ProblemsPane.h"
#include "platform/ProgramFolder.h"
#include "main/CheckMenusAndPane.h"
#include "script/ScriptFolder.h"
#include "check/ScriptFolderIndexes.h"
#include "main/ScriptNavigation.h"
#include "ScriptedPrompt.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/modHighlighter.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

using Sc = QsciScintillaBase;
using MenuActions::itemOf;
using MenuActions::menuOf;

class tst_ScriptChecking : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;
    QString m_envir;

    static QString tabText(frmMain &w)
    {
        QTabWidget *tabs = w.Navigation()->bottomPanes();
        return tabs->tabText(tabs->indexOf(w.Checking()->problemsPane()));
    }

    /// The selection's line (from 1) and text.
    static QString selection(Sc *sci)
    {
        const long start = sci->SendScintilla(Sc::SCI_GETSELECTIONSTART);
        const long end = sci->SendScintilla(Sc::SCI_GETSELECTIONEND);
        QByteArray text(int(end - start) + 1, '\0');
        sci->SendScintilla(Sc::SCI_GETTEXTRANGE, start, end, text.data());
        text.chop(1);
        return QStringLiteral("%1:%2")
            .arg(sci->SendScintilla(Sc::SCI_LINEFROMPOSITION, start) + 1)
            .arg(QString::fromUtf8(text));
    }

    /// Where a text first is in the document.
    static long positionOf(Sc *sci, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sci->SendScintilla(Sc::SCI_SETTARGETSTART, 0L);
        sci->SendScintilla(Sc::SCI_SETTARGETEND, sci->SendScintilla(Sc::SCI_GETLENGTH));
        sci->SendScintilla(Sc::SCI_SETSEARCHFLAGS, 0L);
        return sci->SendScintilla(Sc::SCI_SEARCHINTARGET, uintptr_t(utf8.size()), utf8.constData());
    }

    /// A copy of the fixture tree of its own, for a test that changes it.
    QString copyFixtures(const QString &name)
    {
        const QString from = QStringLiteral(TEST_DATA_DIR "/check/Envir");
        const QString to = m_folders.file(name);
        if (!TestFiles::copyTree(from, to))
            qWarning("could not copy the fixtures to %s", qPrintable(to));
        return to;
    }

    /// The check of the document whose component sci is.
    static ScriptDocument *scriptOf(Sc *sci)
    {
        for (QWidget *w = sci; w; w = w->parentWidget())
            if (auto *doc = qobject_cast<frmDoc *>(w))
                return doc->scriptDocument();
        return nullptr;
    }
    static OpenDocumentCheck *checkOf(Sc *sci) { return scriptOf(sci)->check(); }
    static LabelOutline *readingOf(Sc *sci) { return scriptOf(sci)->reading(); }

    /// Opens a file of the fixture tree and waits for its check, callers included.
    Sc *openChecked(frmMain &w, const QString &relative, int expectedFindings, QString envir = QString())
    {
        w.OpenDoc((envir.isEmpty() ? m_envir : envir) + relative);
        frmDoc *doc = w.ActiveForm();
        if (!doc)
            return nullptr;
        Sc *sci = doc->sciMain->SCI.data();
        OpenDocumentCheck *check = doc->scriptDocument()->check();
        if (!QTest::qWaitFor([&] { return check->isCurrent() && check->findings().size() == expectedFindings; }, 10000))
            qWarning("findings: %d", int(check->findings().size()));
        return sci;
    }

private slots:
    void initTestCase()
    {
        m_folders.setUp();
        m_envir = copyFixtures(QStringLiteral("Envir"));
    }

    void init()
    {
        m_folders.startFresh();
        ResetHighlighters();
    }

    void itemsSitBesideFindInFiles()
    {
        frmMain w;
        QMenu *search = menuOf(w, CommandId::MenuSearch);
        const QList<QAction *> items = search->actions();
        const int inFiles = int(items.indexOf(itemOf(w, search, CommandId::FindInFiles)));
        QCOMPARE(items.at(inFiles - 1)->text(), QStringLiteral("检查脚本文件夹(&K)..."));
        QCOMPARE(itemOf(w, search, CommandId::NextProblem)->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(itemOf(w, search, CommandId::ProblemList)->shortcut(), QKeySequence("Ctrl+Shift+M"));
        QCOMPARE(itemOf(w, search, CommandId::PreviousProblem)->shortcut(), QKeySequence("Shift+F8"));
        QTabWidget *tabs = w.Navigation()->bottomPanes();
        QCOMPARE(tabs->tabText(0), QStringLiteral("查找结果"));
        QCOMPARE(tabText(w), QStringLiteral("问题"));
    }

    void squigglesTipsAndKeys()
    {
        auto w = MainWindowTest::activeMainWindow();
        Sc *sci = openChecked(*w, QStringLiteral("/QuestDiary/坏的.txt"), 10);
        QVERIFY(sci);
        // Red under a missing label, the other colour under a doubled one; nothing under a good reference.
        const long missing = positionOf(sci, QStringLiteral("@quest1_2"));
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator, missing), 1L);
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator, missing + 8), 1L);
        const long doubled = positionOf(sci, QStringLiteral("@Main]"));
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::WarningIndicator, doubled), 1L);
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator, doubled), 0L);
        const long exit = positionOf(sci, QStringLiteral("@exit"));
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator, exit), 0L);
        QVERIFY(sci->SendScintilla(Sc::SCI_INDICGETFORE, OpenDocumentCheck::ErrorIndicator)
                != sci->SendScintilla(Sc::SCI_INDICGETFORE, OpenDocumentCheck::WarningIndicator));

        // The mouse resting on the squiggle tells its message.
        sci->SendScintilla(Sc::SCI_SCROLLCARET);
        const int x = int(sci->SendScintilla(Sc::SCI_POINTXFROMPOSITION, 0UL, missing + 2));
        const int y = int(sci->SendScintilla(Sc::SCI_POINTYFROMPOSITION, 0UL, missing + 2)) + 4;
        QTest::mouseMove(sci->viewport(), QPoint(x, y));
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("错误: 未定义的标签 @quest1_2"), 5000);

        // F8 / Shift+F8 from the top, round the end.
        sci->SendScintilla(Sc::SCI_GOTOPOS, 0L);
        QTest::keyClick(w.get(), Qt::Key_F8);
        QCOMPARE(selection(sci), QStringLiteral("2:@main"));
        QTest::keyClick(w.get(), Qt::Key_F8);
        QCOMPARE(selection(sci), QStringLiteral("4:@quest1_2"));
        QTest::keyClick(w.get(), Qt::Key_F8);
        QCOMPARE(selection(sci), QStringLiteral("4:@@口令"));
        QTest::keyClick(w.get(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selection(sci), QStringLiteral("4:@quest1_2"));
        QTest::keyClick(w.get(), Qt::Key_F8, Qt::ShiftModifier);
        QTest::keyClick(w.get(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(selection(sci), QStringLiteral("18:#ELSESAY"));

        // The problems tab lists the document's findings by line, with their count.
        ProblemsPane *pane = w->Checking()->problemsPane();
        QCOMPARE(tabText(*w), QStringLiteral("问题 (10)"));
        QCOMPARE(pane->tree()->topLevelItemCount(), 10);
        QCOMPARE(pane->tree()->topLevelItem(1)->text(0), QStringLiteral("未定义的标签 @quest1_2"));
        QCOMPARE(pane->tree()->topLevelItem(1)->text(1), QStringLiteral("4"));

        // Typing a broken choice: underlined once typing pauses, and listed.
        sci->SendScintilla(Sc::SCI_DOCUMENTEND);
        sci->setFocus();
        QTest::keyClick(sci, Qt::Key_Return);
        QTest::keyClicks(sci, QStringLiteral("#SAY"));
        QTest::keyClick(sci, Qt::Key_Return);
        QTest::keyClicks(sci, QStringLiteral("<go/@nowhere>"));
        QTRY_COMPARE_WITH_TIMEOUT(tabText(*w), QStringLiteral("问题 (11)"), 10000);
        const long typed = positionOf(sci, QStringLiteral("@nowhere"));
        QTRY_COMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator, typed), 1L);

        // The list shown from the menu's key; a double click on a row goes there.
        QVERIFY(!pane->isVisible());
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(pane->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(pane->tree()->window()));
        QTRY_VERIFY(pane->tree()->viewport()->height() > 20);
        QTreeWidgetItem *row = pane->tree()->topLevelItem(8);
        QCOMPARE(row->text(0), QStringLiteral("#ELSEACT 之前本段没有 #IF"));
        pane->tree()->scrollToItem(row);
        const QRect rect = pane->tree()->visualItemRect(row);
        QTest::mouseClick(pane->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(pane->tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(selection(sci), QStringLiteral("11:#ELSEACT"));
        w->ActiveForm()->sciMain->SetSavePoint();
    }

    void aDocumentAtRestIsCheckedOnce()
    {
        // Drawing the squiggles and the pane, painting and styling are no change of the text. The
        // script folder's index is built once per process, and a check made before it answers
        // runs again when it does: it is made first.
        QTRY_VERIFY(
            ScriptFolderIndexes::instance().index(ScriptFolder::of(m_envir + QStringLiteral("/QuestDiary/坏的.txt"))));
        auto w = MainWindowTest::activeMainWindow();
        Sc *sci = openChecked(*w, QStringLiteral("/QuestDiary/坏的.txt"), 10);
        QVERIFY(sci);
        OpenDocumentCheck *check = checkOf(sci);
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        sci->viewport()->update();
        QTest::qWait(4 * OpenDocumentCheck::PauseMs);
        QVERIFY(check->isCurrent());
        QCOMPARE(check->checksStarted(), 1);
        // The check worked on the document's own reading, which the squiggles did not make stale.
        QVERIFY(readingOf(sci)->isCurrent());

        // A real edit is checked once more, on the text typed, and the document rests again.
        const int before = int(check->findings().size());
        sci->setFocus();
        sci->SendScintilla(Sc::SCI_DOCUMENTEND);
        QTest::keyClick(sci, Qt::Key_Return);
        QTest::keyClicks(sci, QStringLiteral("#ACT"));
        QTest::keyClick(sci, Qt::Key_Return);
        QTest::keyClicks(sci, QStringLiteral("goto @nowhere"));
        QTRY_VERIFY_WITH_TIMEOUT(check->checksStarted() == 2 && check->isCurrent(), 10000);
        QCOMPARE(int(check->findings().size()), before + 1);
        QCOMPARE(check->findings().last().message, QStringLiteral("未定义的标签 @nowhere"));
        QTest::qWait(4 * OpenDocumentCheck::PauseMs);
        QCOMPARE(check->checksStarted(), 2);
        w->ActiveForm()->sciMain->SetSavePoint();
    }

    /// The caret put at the start of a finding (a click there, say): F8 goes on to the next one,
    /// Shift+F8 back to the one before.
    void f8FromTheStartOfAFindingMovesOn_data()
    {
        // clang-format off
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("selected");
        QTest::newRow("F8") << true << QStringLiteral("4:@@口令");
        QTest::newRow("Shift+F8") << false << QStringLiteral("2:@main");
        // clang-format on
    }

    void f8FromTheStartOfAFindingMovesOn()
    {
        QFETCH(bool, forward);
        QFETCH(QString, selected);
        auto w = MainWindowTest::activeMainWindow();
        Sc *sci = openChecked(*w, QStringLiteral("/QuestDiary/坏的.txt"), 10);
        QVERIFY(sci);
        sci->SendScintilla(Sc::SCI_GOTOPOS, positionOf(sci, QStringLiteral("@quest1_2")));
        QTest::keyClick(w.get(), Qt::Key_F8, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(selection(sci), selected);
    }

    void callersAnswerTheCalledFile()
    {
        // The called file refers back to its callers' labels: only the one no caller defines is reported.
        auto w = MainWindowTest::activeMainWindow();
        const QString envir = copyFixtures(QStringLiteral("saved/Envir"));
        Sc *sci = openChecked(*w, QStringLiteral("/QuestDiary/子/被调用.txt"), 1, envir);
        QVERIFY(sci);
        QCOMPARE(checkOf(sci)->findings().at(0).message, QStringLiteral("未定义的标签 @谁也没有"));
        QCOMPARE(sci->SendScintilla(Sc::SCI_INDICATORVALUEAT, OpenDocumentCheck::ErrorIndicator,
                                    positionOf(sci, QStringLiteral("@商人主页"))),
                 0L);

        // A caller saved with the missing label: the called file's check learns it.
        Sc *caller = openChecked(*w, QStringLiteral("/Market_def/商人.txt"), 0, envir);
        QVERIFY(caller && caller != sci);
        const QByteArray added("\r\n[@\xE8\xB0\x81\xE4\xB9\x9F\xE6\xB2\xA1\xE6\x9C\x89]\r\n"); // [@谁也没有]
        caller->SendScintilla(Sc::SCI_APPENDTEXT, uintptr_t(added.size()), added.constData());
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(checkOf(sci)->isCurrent() && checkOf(sci)->findings().isEmpty(), 10000);
    }

    void folderCheckGroupsByFile()
    {
        auto w = MainWindowTest::activeMainWindow();
        ScriptedPrompt prompt;
        Sc *sci = openChecked(*w, QStringLiteral("/QuestDiary/好的.txt"), 0);
        QVERIFY(sci);
        prompt.paths << m_envir;
        itemOf(*w, menuOf(*w, CommandId::MenuSearch), CommandId::CheckFolder)->trigger();
        // The script folder of the active document is offered first.
        QCOMPARE(prompt.dialogs,
                 QStringList{QStringLiteral("检查脚本文件夹|") + m_envir + QStringLiteral("/QuestDiary")});
        ProblemsPane *pane = w->Checking()->problemsPane();
        QVERIFY(pane->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pane->summaryLabel()->text().contains(QStringLiteral("检查了 5 个文件")), 10000);
        QVERIFY(!pane->stopButton()->isVisible());
        QCOMPARE(tabText(*w), QStringLiteral("问题 (14)"));
        QTreeWidget *tree = pane->tree();
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("QuestDiary/坏的.txt (12)"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("QuestDiary/子/被调用.txt (1)"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("QuestDiary/孤立/无人调用.txt (1)"));
        // A double click opens the file at the finding.
        QTreeWidgetItem *row = tree->topLevelItem(1)->child(0);
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        QVERIFY(w->ActiveForm()->strFile.endsWith(QStringLiteral("/子/被调用.txt")));
        QCOMPARE(selection(w->ActiveForm()->sciMain->SCI.data()), QStringLiteral("4:@谁也没有"));

        // A merchant's script beside the script folder is offered the folder that holds both.
        w->OpenDoc(m_envir + QStringLiteral("/Market_def/商人.txt"));
        prompt.dialogs.clear();
        itemOf(*w, menuOf(*w, CommandId::MenuSearch), CommandId::CheckFolder)->trigger();
        QCOMPARE(prompt.dialogs, QStringList{QStringLiteral("检查脚本文件夹|") + m_envir});
    }
};

QTEST_MAIN(tst_ScriptChecking)
#include "tst_scriptchecking.moc"
