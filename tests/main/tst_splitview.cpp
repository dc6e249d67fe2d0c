/** @file tst_splitview.cpp
 *  A script with a line too long to edit opens as a read-only split view under a notice; the
 *  notice's button loads it whole and editable, and saving the view is refused with a message. */
#include "MainWindowTest.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "editor/clsScintilla.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <Qsci/qsciscintillabase.h>

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Sc = QsciScintillaBase;

class tst_SplitView : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

    /// A line longer than the editor edits whole, of piece repeated.
    static QByteArray longLine(const QByteArray &piece)
    {
        QByteArray line;
        while (line.size() <= clsScintilla::LongLineLimit)
            line += piece;
        return line;
    }

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init() { m_folders.startFresh(); }

    void noticeOverTheViewAndLoadingWhole()
    {
        const QByteArray line = longLine("[@main] #SAY \xc4\xe3\xba\xc3 ");
        const QByteArray file = line + "\r\n";
        const QString path = m_folders.file(QStringLiteral("data.txt"));
        QVERIFY(TestFiles::writeAll(path, file));

        ScriptedPrompt prompt;
        const auto w = MainWindowTest::shownMainWindow(QLatin1Char('"') + path + QLatin1Char('"'));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        QVERIFY(doc->sciMain->IsSplitView());
        QWidget *notice = doc->SplitViewNotice();
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(
            notice->findChild<QLabel *>()->text().contains(QLocale(QLocale::Chinese).toString(qlonglong(line.size()))));

        // Saving is refused with the reason, and the file stays as it was.
        QVERIFY(!w->SaveDoc(doc));
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.at(0).text.contains(QStringLiteral("不能保存")));
        QCOMPARE(TestFiles::readAll(path), file);

        // The button loads the file whole: editable, one line, and the notice goes.
        auto *whole = notice->findChild<QPushButton *>(QStringLiteral("LoadWhole"));
        QVERIFY(whole);
        QTest::mouseClick(whole, Qt::LeftButton);
        QVERIFY(!doc->sciMain->IsSplitView());
        QVERIFY(notice->isHidden());
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_GETLINECOUNT), 2L);
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_GETREADONLY), 0L);
        QVERIFY(w->SaveDoc(doc));
        QCOMPARE(TestFiles::readAll(path), file);
    }

    void convertedEncodingKeptWhenLoadingWhole()
    {
        // A UTF-8 script with a long line: converted on opening, the view shows the Chinese text
        // and loading it whole converts it again.
        const QByteArray file = longLine("[@main] #SAY \xe4\xbd\xa0\xe5\xa5\xbd ") + "\r\n";
        const QString path = m_folders.file(QStringLiteral("utf8.txt"));
        QVERIFY(TestFiles::writeAll(path, file));

        ScriptedPrompt prompt;
        prompt.answers << QMessageBox::Yes;
        const auto w = MainWindowTest::shownMainWindow(QLatin1Char('"') + path + QLatin1Char('"'));
        frmDoc *doc = w->ActiveForm();
        QVERIFY(doc);
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(doc->sciMain->IsSplitView());
        QVERIFY(doc->sciMain->GetLine(0).contains(QStringLiteral("你好")));
        QVERIFY(!doc->sciMain->Modified());
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_GETREADONLY), 1L);

        QTest::mouseClick(doc->SplitViewNotice()->findChild<QPushButton *>(QStringLiteral("LoadWhole")), Qt::LeftButton);
        QVERIFY(!doc->sciMain->IsSplitView());
        QCOMPARE(doc->KeptEncoding, FileEncoding::Cp936);
        QCOMPARE(doc->sciMain->SendEditor(Sc::SCI_GETLINECOUNT), 2L);
        QVERIFY(doc->sciMain->GetLine(0).startsWith(QStringLiteral("[@main] #SAY 你好 ")));
        QVERIFY(doc->sciMain->Modified());
    }
};

QTEST_MAIN(tst_SplitView)
#include "tst_splitview.moc"
