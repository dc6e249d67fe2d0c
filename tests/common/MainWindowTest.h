/** @file MainWindowTest.h
 *  What the tests of the real main window share: a program folder with the carried files, a home
 *  folder of the test's own for HOME and the XDG folders (so the real ones are never touched),
 *  script files written in code page 936, and a main window shown with a command line loaded. */
#pragma once

#include "platform/Cp936Codec.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "TestFiles.h"
#include "main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace MainWindowTest {

/// The folders a main window test runs in.
struct Folders {
    QTemporaryDir program;
    QTemporaryDir home;

    /// For initTestCase: test mode for the standard paths; HOME, and XDG_CONFIG_HOME, XDG_DATA_HOME,
    /// XDG_CACHE_HOME and XDG_STATE_HOME ("config", "data", "cache", "state") inside home; the
    /// carried files deployed in program.
    void setUp() const
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
        SetProgramFolder(program.path());
        DeployCarriedFiles(CarriedFiles(), program.path());
    }

    /// For init: forgets what an earlier test left in the settings, state, data and cache folders,
    /// so that every test starts as a first run of the program does.
    void startFresh() const
    {
        // The process keeps what it read of a settings file: emptied here, not only deleted.
        QSettings program(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor"));
        QSettings options(QStringLiteral("ScintillaClass"));
        for (QSettings *settings : {&program, &options}) {
            settings->clear();
            settings->sync();
        }
        for (const char *folder : {"config", "data", "cache", "state"})
            QDir(home.filePath(QString::fromLatin1(folder))).removeRecursively();
    }

    /// A path in the home folder.
    QString file(const QString &name) const { return home.filePath(name); }
    /// Writes text as a code page 936 script in the home folder; its path.
    QString writeScript(const QString &name, const QString &text) const
    {
        const QString path = file(name);
        [&] { QVERIFY(TestFiles::writeAll(path, Cp936::encode(text))); }();
        return path;
    }
};

/// A main window shown, with commandLine loaded as a start of the program loads it.
inline std::unique_ptr<frmMain> shownMainWindow(const QString &commandLine = QString())
{
    auto w = std::make_unique<frmMain>();
    w->show();
    w->Load(commandLine);
    return w;
}

/// The same, made the active window: menu shortcuts and keys reach only an active window.
inline std::unique_ptr<frmMain> activeMainWindow(const QString &commandLine = QString())
{
    auto w = shownMainWindow(commandLine);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the main window did not become active");
    return w;
}

} // namespace MainWindowTest
