/** @file tst_txtassociation.cpp
 *  The ".txt" association of the start-up: the open command's two forms, the question at start
 *  with its answers, and the comparison without regard to letter case. Runs on a temporary home. */
#include "platform/FreedesktopTxtAssociation.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "startup/TxtAssociation.h"

#include "TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// Records the default and escape buttons of each question as well.
class QuestionPrompt : public ScriptedPrompt
{
public:
    // One (default, escape) pair per question, in the order asked.
    QList<QPair<QMessageBox::StandardButton, QMessageBox::StandardButton>> keys;
    // The buttons offered with each question, in the same order.
    QList<QMessageBox::StandardButtons> buttons;

    QMessageBox::StandardButton question(const QString &text, const QString &title,
                                         QMessageBox::StandardButtons shownButtons, QMessageBox::Icon icon,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton escapeButton) override
    {
        keys << qMakePair(defaultButton, escapeButton);
        buttons << shownButtons;
        // The question is handed on to message, so it goes into the same shown list and uses the
        // same answers list as plain messages. The tests index both together.
        return message(text, title, shownButtons, icon);
    }
};

// The full question text, compared character for character, line breaks included.
const QString OfferText = QStringLiteral(
    "是否需要关联txt文件.\r\n关联文件以后可以直接点击txt文件即可打开编辑器.\r\n\r\n"
    "1.是 关联txt文件\r\n2.否 保持默认");

} // namespace

class tst_TxtAssociation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_program;

    // initTestCase checks that this path lies under the temporary home.
    QString mimeApps() const { return FreedesktopTxtAssociation::FromStandardPaths()->MimeAppsPath(); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(m_home.path()));
        SetProgramFolder(m_program.path());
        QVERIFY(mimeApps().startsWith(m_home.path()));
    }

    // The file is deleted before each test, so each one starts with no stored association.
    void init() { QFile::remove(mimeApps()); }

    void formTxtOpenCommand_data()
    {
        // clang-format off
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("command");
        // The Windows style lower-cases the whole command and turns '/' into '\'. The Posix style
        // keeps case and dots. Both append " %1".
        QTest::newRow("windows") << "C:\\Tools" << "ZorEditor.exe" << int(CommandStyle::Windows)
                                 << "c:\\tools\\zoreditor.exe %1";
        QTest::newRow("windows, forward slashes") << "C:/Program Files/Zor" << "ZorEditor.EXE"
                                                  << int(CommandStyle::Windows)
                                                  << "c:\\program files\\zor\\zoreditor.exe %1";
        QTest::newRow("posix keeps case") << "/opt/Zor Tools" << "ZorEditor" << int(CommandStyle::Posix)
                                          << "/opt/Zor Tools/ZorEditor %1";
        QTest::newRow("posix, dot in name") << "/opt/zor" << "Zor.Editor" << int(CommandStyle::Posix)
                                            << "/opt/zor/Zor.Editor %1";
        // clang-format on
    }
    void formTxtOpenCommand()
    {
        QFETCH(QString, folder);
        QFETCH(QString, executable);
        QFETCH(int, style);
        QFETCH(QString, command);
        QCOMPARE(FormTxtOpenCommand(folder, executable, CommandStyle(style)), command);
    }

    void txtOpenCommandPointsAtThisProgram()
    {
        // The command is the program folder, '/', the executable's file name and " %1", with case
        // kept.
        QCOMPARE(TxtOpenCommand(),
                 m_program.path() + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " %1");
    }

    // Yes associates and the question does not come again; No writes nothing and it comes again;
    // giving text files back brings it back too.
    void offerAtStart()
    {
        QuestionPrompt prompt;
        int shown = 0;
        prompt.answers = {QMessageBox::No};
        Main([&] { ++shown; });
        QCOMPARE(shown, 1);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, OfferText);
        QCOMPARE(prompt.shown[0].title, QStringLiteral("关联文件"));
        QCOMPARE(prompt.shown[0].icon, QMessageBox::Question);
        // Yes and No are offered. Yes is the default and Escape means No.
        QCOMPARE(prompt.buttons[0], QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(prompt.keys[0], qMakePair(QMessageBox::Yes, QMessageBox::No));
        // Answering No writes no mimeapps file at all.
        QVERIFY(!QFileInfo::exists(mimeApps()));
        QVERIFY(!TxtAssociated());

        prompt.answers = {QMessageBox::Yes};
        Main({});
        QCOMPARE(prompt.shown.size(), 2);
        QVERIFY(TxtAssociated());
        QCOMPARE(GetTxtOpenCommand(), TxtOpenCommand());

        // Once associated, Main asks nothing more, so the count stays at 2.
        Main({});
        QCOMPARE(prompt.shown.size(), 2);

        GiveBackTxtOpenCommand();
        QVERIFY(!TxtAssociated());
        // With no stored command the getter returns "ErrNo", and the next Main asks again.
        QCOMPARE(GetTxtOpenCommand(), QStringLiteral("ErrNo"));
        prompt.answers = {QMessageBox::No};
        Main({});
        QCOMPARE(prompt.shown.size(), 3);
    }

    void storedCommandComparedWithoutCase_data()
    {
        // clang-format off
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("associated");
        // Any letter case of this program's command counts as associated. chopped(3) drops " %1",
        // and then it no longer matches.
        QTest::newRow("same") << TxtOpenCommand() << true;
        QTest::newRow("upper case") << TxtOpenCommand().toUpper() << true;
        QTest::newRow("lower case") << TxtOpenCommand().toLower() << true;
        QTest::newRow("another program") << "/usr/bin/gedit %1" << false;
        QTest::newRow("without placeholder") << TxtOpenCommand().chopped(3) << false;
        // clang-format on
    }
    void storedCommandComparedWithoutCase()
    {
        QFETCH(QString, stored);
        QFETCH(bool, associated);
        SetTxtOpenCommand(stored);
        // The stored text reads back exactly as written. Only the comparison ignores case.
        QCOMPARE(GetTxtOpenCommand(), stored);
        QCOMPARE(TxtAssociated(), associated);
        QuestionPrompt prompt;
        prompt.answers = {QMessageBox::No};
        OfferTxtAssociation();
        // The question is asked only when the stored command does not match.
        QCOMPARE(prompt.shown.size(), associated ? 0 : 1);
    }

    void aSettingThatCouldNotBeWrittenIsSaid()
    {
        GiveBackTxtOpenCommand();
        QVERIFY(!TxtAssociated());
        QuestionPrompt prompt;
        // The answers are Yes to the question, then Ok to the error message that follows.
        prompt.answers = {QMessageBox::Yes, QMessageBox::Ok};
        {
            TestFiles::FileSizeLimit limit(8); // nothing longer than 8 bytes can be written
            OfferTxtAssociation();
        }
        // Two prompts must appear: the question, then the report that the setting could not be
        // written.
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[1].title, QStringLiteral("错误"));
        QCOMPARE(prompt.shown[1].icon, QMessageBox::Critical);
        QVERIFY2(prompt.shown[1].text.startsWith(QStringLiteral("文本文件的关联设置没有改变.")),
                 qPrintable(prompt.shown[1].text));
        // The failed write leaves the association unset.
        QVERIFY(!TxtAssociated());
    }
};

QTEST_MAIN(tst_TxtAssociation)
#include "tst_txtassociation.moc"
