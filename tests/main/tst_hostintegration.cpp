/** @file tst_hostintegration.cpp
 *  The main window's side of the host: the check marks and the two association items of the file
 *  menu, and a command line handed over by a later start. Runs on a temporary home. */
#include "platform/FreedesktopTxtAssociation.h"
#include "MenuActions.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "startup/TxtAssociation.h"
#include "main/frmDoc.h"
#include "main/frmMain.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds the "File" menu first, then the item with that id inside it.
QAction *fileMenuItem(frmMain &w, const char *id)
{
    return MenuActions::itemOf(w, MenuActions::menuOf(w, CommandId::MenuFile), id);
}

// Captions come in the order Documents() returns them, so handedOverCommand checks the order as
// well as the set.
QStringList captions(frmMain &w)
{
    QStringList list;
    for (frmDoc *doc : w.Documents())
        list << doc->Caption();
    return list;
}

} // namespace

class tst_HostIntegration : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Program folder where initTestCase deploys the carried files.
    QTemporaryDir m_program;
    // Folder for the scripts that file() writes.
    QTemporaryDir m_files;
    ScriptedPrompt m_prompt; // no message box is expected; one would fail the test instead of waiting

    // Test mode and the HOME set in initTestCase put this path under m_home, which initTestCase
    // checks.
    QString configHome() const { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

    // An empty commandLine loads the window with no file named.
    std::unique_ptr<frmMain> loadedWindow(const QString &commandLine = QString())
    {
        auto w = std::make_unique<frmMain>();
        w->Load(commandLine);
        return w;
    }

    // Writes a one-label script only when the file is absent, so repeated calls leave an existing
    // file as it is.
    QString file(const QString &name)
    {
        const QString path = m_files.filePath(name);
        if (!QFileInfo::exists(path))
            TestFiles::writeAll(path, "[@main]\r\n");
        return path;
    }

private slots:
    // Test mode and HOME must be set before configHome() is checked, and the program folder before
    // the carried files are deployed into it.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QVERIFY(configHome().startsWith(m_home.path()));
        SetProgramFolder(m_program.path());
        DeployCarriedFiles(CarriedFiles(), m_program.path());
    }

    // Removes the config location both as a folder and as a file, because
    // marksMoveWhenTheSettingCannotBeStored leaves a plain file there.
    void init()
    {
        QDir(configHome()).removeRecursively();
        QFile::remove(configHome());
    }

    // Any prompt a test expects must be removed from shown before it ends, or this check fails.
    void cleanup() { QVERIFY(m_prompt.shown.isEmpty()); }

    void marksAtLoad_data()
    {
        // clang-format off
        QTest::addColumn<bool>("associated");
        QTest::newRow("associated") << true;
        QTest::newRow("not associated") << false;
        // clang-format on
    }
    void marksAtLoad()
    {
        QFETCH(bool, associated);
        // An upper-cased copy of the open command still has to count as associated at load.
        if (associated)
            SetTxtOpenCommand(TxtOpenCommand().toUpper());
        auto w = loadedWindow();
        QCOMPARE(fileMenuItem(*w, CommandId::Associate)->isChecked(), associated);
        QCOMPARE(fileMenuItem(*w, CommandId::Unassociate)->isChecked(), !associated);
    }

    void menuItemsSetAndGiveBack()
    {
        auto w = loadedWindow();
        QAction *associate = fileMenuItem(*w, CommandId::Associate);
        QAction *giveBack = fileMenuItem(*w, CommandId::Unassociate);
        associate->trigger();
        QVERIFY(TxtAssociated());
        QVERIFY(associate->isChecked() && !giveBack->isChecked());
        associate->trigger(); // a second click keeps the mark
        QVERIFY(associate->isChecked() && !giveBack->isChecked());

        giveBack->trigger();
        QVERIFY(!TxtAssociated());
        QVERIFY(!associate->isChecked() && giveBack->isChecked());
        giveBack->trigger();
        QVERIFY(!associate->isChecked() && giveBack->isChecked());
    }

    // A plain file where the config folder should be means the setting cannot be written; its
    // parent folder is created first.
    void marksMoveWhenTheSettingCannotBeStored()
    {
        QVERIFY(QDir().mkpath(QFileInfo(configHome()).absolutePath()));
        QVERIFY(TestFiles::writeAll(configHome(), "a file where the folder should be"));
        auto w = loadedWindow();
        fileMenuItem(*w, CommandId::Associate)->trigger();
        QVERIFY(!TxtAssociated());
        // The marks follow the click even though TxtAssociated() stays false.
        QVERIFY(fileMenuItem(*w, CommandId::Associate)->isChecked());
        QVERIFY(!fileMenuItem(*w, CommandId::Unassociate)->isChecked());
        // The person is told that the setting did not change.
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown.at(0).title, QStringLiteral("错误"));
        QVERIFY(m_prompt.shown.at(0).text.contains(QStringLiteral("没有改变")));
        // Cleared so that cleanup's check for an empty prompt list passes.
        m_prompt.shown.clear();
    }

    void handedOverCommand_data()
    {
        // clang-format off
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("active");
        // Only paths are built here; handedOverCommand creates the files through file().
        const QString a = m_files.filePath("a.txt");
        const QString spaced = m_files.filePath("NPC 脚本.txt");
        QTest::newRow("new file") << spaced << QStringList{a, spaced} << spaced;
        QTest::newRow("quoted") << '"' + spaced + '"' << QStringList{a, spaced} << spaced;
        QTest::newRow("already open") << a << QStringList{a, "新建脚本 2"} << a;
        // An empty active means the row checks only the document list and not the active form.
        QTest::newRow("missing path") << m_files.filePath("missing.txt") << QStringList{a, "新建脚本 2"} << "";
        // clang-format on
    }
    void handedOverCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, documents);
        QFETCH(QString, active);
        file("a.txt");
        file("NPC 脚本.txt");
        auto w = loadedWindow(file("a.txt"));
        // Opens an untitled document, which these rows expect to find captioned "新建脚本 2".
        if (documents.contains("新建脚本 2"))
            w->LoadDoc("新建脚本");
        // Minimised first, so that the isMinimized check proves LinkExecute brings the window
        // back.
        w->showMinimized();
        w->LinkExecute(command);
        QVERIFY(!w->isMinimized());
        QCOMPARE(captions(*w), documents);
        if (!active.isEmpty()) {
            QVERIFY(w->ActiveForm());
            QCOMPARE(w->ActiveForm()->Caption(), active);
        }
    }

    // An empty command does nothing, not even bring the window back.
    void emptyCommandDoesNothing()
    {
        auto w = loadedWindow();
        w->showMinimized();
        w->LinkExecute(QString());
        QVERIFY(w->isMinimized());
        QVERIFY(w->Documents().isEmpty());
    }

    // Maximised and then minimised, LastWindowState keeps Qt::WindowMaximized, and LinkExecute has
    // to restore that state instead of a normal window.
    void comesBackMaximised()
    {
        auto w = loadedWindow();
        w->showMaximized();
        w->showMinimized();
        QCOMPARE(w->LastWindowState(), Qt::WindowMaximized);
        w->LinkExecute(file("a.txt"));
        QVERIFY(w->isMaximized());
        QVERIFY(!w->isMinimized());
    }
};

QTEST_MAIN(tst_HostIntegration)
#include "tst_hostintegration.moc"
