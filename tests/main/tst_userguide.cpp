/** @file tst_userguide.cpp
 *  The users' guide: F1 (or "帮助(&H) → 使用说明(&U)") shows docs/使用说明.md in a window, and every
 *  text the guide quotes as the program's own (between 「 and 」) is one the program shows. */
#include "MainWindowTest.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "main/UserGuide.h"
#include "main/frmMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

namespace {

const QString Guide = QStringLiteral(TEST_SOURCE_DIR "/../../docs/使用说明.md");
const QString Sources = QStringLiteral(TEST_SOURCE_DIR "/../../src");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestUserGuide : public QObject
{
    Q_OBJECT

    MainWindowTest::Folders m_folders;

private slots:
    void initTestCase() { m_folders.setUp(); }

    void init() { m_folders.startFresh(); }

    void f1ShowsTheGuide()
    {
        auto w = MainWindowTest::activeMainWindow();
        QCOMPARE(MenuActions::command(*w, CommandId::UserGuide)->shortcut(), QKeySequence(Qt::Key_F1));
        QTest::keyClick(w.get(), Qt::Key_F1);
        auto *guide = w->findChild<UserGuide *>();
        QVERIFY(guide);
        QTRY_VERIFY(guide->isVisible());
        QCOMPARE(guide->windowTitle(), QStringLiteral("使用说明"));
        // The guide as written, its headings and tables read from the Markdown.
        const QString shown = guide->text()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("1. 打开和保存脚本")), qPrintable(shown.left(200)));
        QVERIFY(!shown.contains(QStringLiteral("## ")));
        QVERIFY(shown.contains(QStringLiteral("恢复未保存的文档")));
        // A second F1 brings the same window back.
        guide->close();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(w->findChildren<UserGuide *>().size(), 1);
        QTRY_VERIFY(guide->isVisible());
    }

    void theGuideQuotesTheProgramsOwnTexts()
    {
        const QString guide = readText(Guide);
        QVERIFY(!guide.isEmpty());
        // What the program shows: its string literals, a menu's "(&F)" shown as "(F)".
        QString program;
        QDirIterator it(Sources, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            program += readText(it.next()).remove(QLatin1Char('&'));
        static const QRegularExpression quoted(QStringLiteral("「([^」]+)」"));
        QStringList missing;
        int count = 0;
        for (auto m = quoted.globalMatch(guide); m.hasNext(); ++count) {
            const QString text = m.next().captured(1);
            if (!program.contains(text))
                missing << text;
        }
        QVERIFY(count > 50);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
