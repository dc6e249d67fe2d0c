/** @file tst_scriptsettings.cpp
 *  The Edit menu's script settings: the options dialog opens on the program folder's definitions,
 *  and a confirmed change shows in the next new document. */
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedColourPrompt.h"
#include "ScriptedPrompt.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"
#include "highlight/frmOptions.h"
#include "highlight/modHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Sc = QsciScintillaBase;

// The test drives the Edit menu's script settings item and checks that a confirmed change reaches
// the next new document. A zero-delay timer, queued before the item is triggered, works the modal
// options dialog: it records the listed definitions, recolours style 3 through the scripted colour
// prompt, replaces the keyword list and presses OK. A new document is then coloured to see the
// typed keyword take style 3 and the dropped one lose it.
class TestScriptSettings : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init() { m_folders.startFresh(); }

    void changedDefinitionShowsInNextDocument()
    {
        ResetHighlighters();
        ScriptedPrompt prompt;
        ScriptedColourPrompt colours;
        // The single answer the colour prompt gives when cmdFore is clicked; it is the 255 read
        // back from style 3 below.
        colours.answers << 255;
        const auto w = MainWindowTest::shownMainWindow();

        QAction *item = MenuActions::itemOf(*w, MenuActions::menuOf(*w, CommandId::MenuEdit), CommandId::ScriptSettings);
        QVERIFY(item);

        QStringList listed;
        // trigger() blocks in the modal dialog's loop, so the queued lambda runs inside it and
        // finds the dialog as the active modal widget; if none is there, listed stays empty and
        // the comparison fails.
        QTimer::singleShot(0, this, [&listed] {
            auto *options = qobject_cast<frmOptions *>(QApplication::activeModalWidget());
            if (!options)
                return;
            auto *list = options->findChild<QListWidget *>(QStringLiteral("lstLang"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            auto *style = options->findChild<QLineEdit *>(QStringLiteral("txtStyle"));
            // Selecting first makes the typed "3" replace the style number instead of adding to
            // it.
            style->selectAll();
            QTest::keyClicks(style, QStringLiteral("3"));
            QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("cmdFore")), Qt::LeftButton);
            options->findChild<QPlainTextEdit *>(QStringLiteral("txtKeyword"))
                ->setPlainText(QStringLiteral("Frobnicate"));
            QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        item->trigger();
        QCOMPARE(listed, QStringList{QStringLiteral("ZOR")});

        w->ButtonClick(QStringLiteral("New"));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        // "frobnicate" is 10 characters plus a space, so position 11 is the "g" of "give".
        doc->sciMain->SendEditor(Sc::SCI_SETTEXT, 0, QStringLiteral("frobnicate give"));
        // Styles the text now instead of waiting for a paint, so GetStyleAt reads real styles.
        doc->sciMain->Colourise();
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_STYLEGETFORE, 3), 255L);
        QCOMPARE(doc->sciMain->GetStyleAt(0), 3L);  // the new keyword
        QVERIFY(doc->sciMain->GetStyleAt(11) != 3); // "give" is no keyword any more
    }
};

QTEST_MAIN(TestScriptSettings)
#include "tst_scriptsettings.moc"
