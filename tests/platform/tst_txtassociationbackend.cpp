/** @file tst_txtassociationbackend.cpp
 *  The freedesktop text-file association on temporary folders: Exec quoting both ways, finding
 *  the default entry, taking the default and giving it back while the rest of mimeapps.list stays. */
#include "platform/FreedesktopTxtAssociation.h"

#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestFiles::readAll;

// Each test gets a fresh temporary root. The backend is given folders under it as the config
// folder, the user data folder and two system data folders.
class tst_TxtAssociationBackend : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    // Resolves against the current test's root, so it is valid only after init.
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes)
    {
        // Parent folders are made first, so nested paths such as system2/applications/kde4 can be
        // written.
        QVERIFY(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QVERIFY(TestFiles::writeAll(path(relative), bytes));
    }
    // Writes a minimal application entry. The extra lines, such as Hidden=true, come after Exec.
    void installEntry(const QString &relative, const QByteArray &exec, const QByteArray &extra = {})
    {
        write(relative, "[Desktop Entry]\nType=Application\nName=Other\nExec=" + exec + "\n" + extra);
    }
    FreedesktopTxtAssociation backend() const
    {
        // The system folders are searched in this order, so system1 comes before system2.
        return FreedesktopTxtAssociation(path("config"), path("data"), {path("system1"), path("system2")});
    }

private slots:
    // With test mode on, any QStandardPaths lookup goes to Qt's test locations instead of the
    // user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // init runs before each test function. Replacing the pointer deletes the previous
        // QTemporaryDir, which removes its folder, so no files leak between tests.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    void execFromCommand_data()
    {
        // clang-format off
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("exec");
        // The %1 of the command becomes %f, the freedesktop field code for a single file.
        QTest::newRow("plain") << "/opt/zor/ZorEditor %1" << "/opt/zor/ZorEditor %f";
        // A path with a space is put in double quotes.
        QTest::newRow("space") << "/opt/Zor Tools/ZorEditor %1" << "\"/opt/Zor Tools/ZorEditor\" %f";
        QTest::newRow("chinese") << "/opt/编辑器/ZorEditor %1" << "/opt/编辑器/ZorEditor %f";
        QTest::newRow("escapes in quotes") << "/opt/a$b\"c`d\\e/Zor %1" << "\"/opt/a\\$b\\\"c\\`d\\\\e/Zor\" %f";
        // A literal % is doubled so it is not read as a field code.
        QTest::newRow("percent") << "/opt/100%/Zor %1" << "/opt/100%%/Zor %f";
        // The semicolon is reserved, so the program is quoted even though it has no space.
        QTest::newRow("reserved char") << "/opt/a;b/Zor %1" << "\"/opt/a;b/Zor\" %f";
        // Without a placeholder the Exec line gets no %f either.
        QTest::newRow("no placeholder") << "/opt/zor/ZorEditor" << "/opt/zor/ZorEditor";
        // clang-format on
    }
    void execFromCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, exec);
        QCOMPARE(FreedesktopTxtAssociation::ExecFromCommand(command), exec);
        // The round trip must give back the exact command.
        QCOMPARE(FreedesktopTxtAssociation::CommandFromExec(exec), std::optional<QString>(command));
    }

    void commandFromOtherExec_data()
    {
        // clang-format off
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("command"); // "<none>" when the value is not well formed
        // %U, like %F and %u in the rows below, is read as the file argument %1.
        QTest::newRow("url list") << "gedit %U" << "gedit %1";
        QTest::newRow("arguments") << "env LANG=C kate -b %F" << "env LANG=C kate -b %1";
        // %i and %c are dropped and only the file code remains.
        QTest::newRow("icon and name codes dropped") << "xed %i %c %f" << "xed %1";
        // Tabs and runs of blanks separate arguments, and the quotes around the program are
        // removed.
        QTest::newRow("quoted program, tabs, doubled blanks") << "\"/a b/x\"\t  %u" << "/a b/x %1";
        // An empty quoted argument stays an empty argument, which gives the two spaces before %1.
        QTest::newRow("empty quoted argument kept") << "x \"\" %f" << "x  %1";
        // A quote that never closes makes the Exec line invalid.
        QTest::newRow("open quote") << "\"/a b/x %f" << "<none>";
        QTest::newRow("empty") << "" << "<none>";
        // clang-format on
    }
    void commandFromOtherExec()
    {
        QFETCH(QString, exec);
        QFETCH(QString, command);
        QCOMPARE(FreedesktopTxtAssociation::CommandFromExec(exec).value_or("<none>"), command);
    }

    void readFindsFirstInstalledDefault_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("mimeapps");
        QTest::addColumn<QString>("command"); // "<none>" for unreadable
        const QByteArray group = "[Default Applications]\ntext/plain=";
        // A null array means no mimeapps.list is written at all, since the test checks isNull and
        // not isEmpty.
        QTest::newRow("no mimeapps.list") << QByteArray() << "<none>";
        QTest::newRow("no text/plain default") << QByteArray("[Default Applications]\nimage/png=other.desktop;\n")
                                               << "<none>";
        QTest::newRow("user entry") << group + "mine.desktop;\n" << "mine %1";
        // gone.desktop is installed nowhere, so the search moves on to the next id.
        QTest::newRow("missing entry skipped") << group + "gone.desktop;sys.desktop;\n" << "sys %1";
        // both.desktop exists in the user data folder and in system2, and the user's copy wins.
        // This list also has no trailing semicolon.
        QTest::newRow("user entry before system") << group + "both.desktop\n" << "user-both %1";
        // An entry marked Hidden=true is skipped like a missing one.
        QTest::newRow("hidden entry skipped") << group + "hidden.desktop;sys.desktop;\n" << "sys %1";
        // The id kde4-kate.desktop is found as applications/kde4/kate.desktop.
        QTest::newRow("id naming a subfolder") << group + "kde4-kate.desktop;\n" << "kate %1";
        // An entry without Exec yields no command, even though sys.desktop follows it.
        QTest::newRow("entry without Exec") << group + "noexec.desktop;sys.desktop;\n" << "<none>";
        // From data/applications, ../evil.desktop would reach data/evil.desktop, which is
        // installed, yet the id is refused.
        QTest::newRow("path as id refused") << group + "../evil.desktop;\n" << "<none>";
        QTest::newRow("not a key file") << QByteArray("this is not a key file\n") << "<none>";
        // clang-format on
    }
    void readFindsFirstInstalledDefault()
    {
        QFETCH(QByteArray, mimeapps);
        QFETCH(QString, command);
        installEntry("data/applications/mine.desktop", "mine %f");
        installEntry("system1/applications/sys.desktop", "sys %U");
        installEntry("system2/applications/both.desktop", "system-both %f");
        installEntry("data/applications/both.desktop", "user-both %f");
        installEntry("data/applications/hidden.desktop", "hidden %f", "Hidden=true\n");
        installEntry("system2/applications/kde4/kate.desktop", "kate %F");
        write("system1/applications/noexec.desktop", "[Desktop Entry]\nType=Application\nName=N\n");
        installEntry("data/evil.desktop", "evil %f");
        if (!mimeapps.isNull())
            write("config/mimeapps.list", mimeapps);
        // ReadCommand gives the chosen entry's Exec back in the %1 form.
        QCOMPARE(backend().ReadCommand().value_or("<none>"), command);
    }

    // Taking the default puts the program first and keeps everything else of the user's file; giving
    // it back brings back the one that stood before.
    void writeThenGiveBackRestoresPrevious()
    {
        installEntry("system1/applications/gedit.desktop", "gedit %U");
        const QByteArray before =
            "# my associations\n"
            "[Added Associations]\ntext/plain=kate.desktop;\n\n"
            "[Default Applications]\nimage/png=eog.desktop\ntext/plain=gedit.desktop;\n";
        write("config/mimeapps.list", before);
        FreedesktopTxtAssociation b = backend();
        // gedit's %U is read back as %1.
        QCOMPARE(b.ReadCommand(), std::optional<QString>("gedit %1"));

        const QString command = "/opt/Zor Tools/ZorEditor %1";
        QVERIFY(b.WriteCommand(command));
        // Writing twice must not list the id twice.
        QVERIFY(b.WriteCommand(command)); // a second time names the program once
        QCOMPARE(b.ReadCommand(), std::optional<QString>(command));
        const QByteArray taken = readAll(path("config/mimeapps.list"));
        // Our id goes first and the previous default stays after it.
        QVERIFY2(taken.contains("text/plain=zoreditor.desktop;gedit.desktop;\n"), taken);
        // Comments, other keys and other groups are kept.
        for (const QByteArray &kept : {QByteArray("# my associations\n"), QByteArray("image/png=eog.desktop\n"),
                                       QByteArray("[Added Associations]\ntext/plain=kate.desktop;\n")})
            QVERIFY2(taken.contains(kept), taken);
        // The entry is written to the user data folder with the quoted Exec and the text/plain
        // MimeType.
        const QByteArray entry = readAll(path("data/applications/zoreditor.desktop"));
        QVERIFY2(entry.contains("Exec=\"/opt/Zor Tools/ZorEditor\" %f\n"), entry);
        QVERIFY2(entry.contains("MimeType=text/plain;\n"), entry);

        // Giving back removes our id, so the previous default is first again.
        QVERIFY(b.GiveBack());
        QCOMPARE(b.ReadCommand(), std::optional<QString>("gedit %1"));
        const QByteArray given = readAll(path("config/mimeapps.list"));
        QVERIFY2(given.contains("text/plain=gedit.desktop;\n") && !given.contains("zoreditor"), given);
        QVERIFY2(given.contains("image/png=eog.desktop\n") && given.contains("# my associations\n"), given);
    }

    // Only the text/plain line changes: spacing, line ends, comments and order stay the user's.
    void theUsersLayoutStays()
    {
        // CRLF line ends, blanks around '=' and a comment line must all survive.
        const QByteArray before =
            "[Default Applications]\r\nimage/png = eog.desktop\r\ntext/plain = gedit.desktop;\r\n"
            "# mine\r\n[Added Associations]\r\ntext/plain=kate.desktop;\r\n";
        write("config/mimeapps.list", before);
        FreedesktopTxtAssociation b = backend();
        QVERIFY(b.WriteCommand("/opt/zor/ZorEditor %1"));
        // Only the text/plain value changes, and its " = " and CRLF stay.
        QCOMPARE(readAll(path("config/mimeapps.list")),
                 QByteArray("[Default Applications]\r\nimage/png = eog.desktop\r\n"
                            "text/plain = zoreditor.desktop;gedit.desktop;\r\n"
                            "# mine\r\n[Added Associations]\r\ntext/plain=kate.desktop;\r\n"));
        QVERIFY(b.GiveBack());
        // Giving back restores the file byte for byte.
        QCOMPARE(readAll(path("config/mimeapps.list")), before);

        // A group or key that is not there yet is added without touching the rest.
        const QByteArray bare = "[Added Associations]\nimage/png=eog.desktop;\n";
        write("config/mimeapps.list", bare);
        QVERIFY(b.WriteCommand("/opt/zor/ZorEditor %1"));
        // The missing group is appended after a blank line, with its text/plain key.
        QCOMPARE(readAll(path("config/mimeapps.list")),
                 bare + "\n[Default Applications]\ntext/plain=zoreditor.desktop;\n");
        QCOMPARE(b.ReadCommand(), std::optional<QString>("/opt/zor/ZorEditor %1"));
    }

    // The package installs zoreditor.desktop: the installed program reuses it, and a copy run from
    // a build folder names its entry apart instead of hiding the package's.
    void thePackagedEntryIsNeitherShadowedNorDoubled()
    {
        // A system folder already has zoreditor.desktop, whose Exec runs the installed program.
        installEntry("system1/applications/zoreditor.desktop", "/usr/lib/zoreditor/ZorEditor %f");
        FreedesktopTxtAssociation b = backend();
        const QString installed = "/usr/lib/zoreditor/ZorEditor %1";
        QVERIFY(b.WriteCommand(installed));
        // Since the system entry already runs that command, no user copy is made.
        QVERIFY(!QFileInfo::exists(path("data/applications/zoreditor.desktop")));
        QCOMPARE(b.ReadCommand(), std::optional<QString>(installed));

        const QString built = "/home/u/zor/build/src/app/ZorEditor %1";
        // A different command gets its own zoreditor-local.desktop, so the system entry is neither
        // hidden nor replaced.
        QVERIFY(b.WriteCommand(built));
        QVERIFY(!QFileInfo::exists(path("data/applications/zoreditor.desktop")));
        QVERIFY(QFileInfo::exists(path("data/applications/zoreditor-local.desktop")));
        QByteArray list = readAll(path("config/mimeapps.list"));
        // The list now names only the local id.
        QVERIFY2(list.contains("text/plain=zoreditor-local.desktop;\n"), list);
        QCOMPARE(b.ReadCommand(), std::optional<QString>(built));

        QVERIFY(b.WriteCommand(installed));
        list = readAll(path("config/mimeapps.list"));
        // Going back to the installed command lists zoreditor.desktop alone again.
        QVERIFY2(list.contains("text/plain=zoreditor.desktop;\n"), list);
        QVERIFY(b.GiveBack());
        // Giving back leaves no id of ours in the list.
        QVERIFY(!readAll(path("config/mimeapps.list")).contains("zoreditor"));
    }

    void giveBackWithoutPreviousLeavesSystemDefault()
    {
        FreedesktopTxtAssociation b = backend();
        QVERIFY(b.WriteCommand("/opt/zor/ZorEditor %1")); // creates mimeapps.list and its folder
        QCOMPARE(b.ReadCommand(), std::optional<QString>("/opt/zor/ZorEditor %1"));
        QVERIFY(b.GiveBack());
        // With no earlier default, giving back removes the text/plain key entirely, so ReadCommand
        // finds nothing.
        QVERIFY(!readAll(path("config/mimeapps.list")).contains("text/plain"));
        QCOMPARE(b.ReadCommand(), std::nullopt);
    }

    void giveBackLeavesAnotherProgramsDefault()
    {
        const QByteArray other = "[Default Applications]\ntext/plain=kate.desktop;\n";
        write("config/mimeapps.list", other);
        // Giving back when our id is not listed succeeds and leaves the file byte for byte.
        QVERIFY(backend().GiveBack());
        QCOMPARE(readAll(path("config/mimeapps.list")), other);
    }

    void writeTakesBackARemovedAssociation()
    {
        // Our id under Removed Associations would hide the program. Writing drops it and keeps
        // other.desktop.
        write("config/mimeapps.list", "[Removed Associations]\ntext/plain=zoreditor.desktop;other.desktop;\n");
        QVERIFY(backend().WriteCommand("/opt/zor/ZorEditor %1"));
        const QByteArray after = readAll(path("config/mimeapps.list"));
        QVERIFY2(after.contains("[Removed Associations]\ntext/plain=other.desktop;\n"), after);
    }

    // A mimeapps.list that is not a key file is the user's: it is left as it is and nothing is set.
    void unreadableMimeAppsIsNotReplaced()
    {
        const QByteArray garbage = "[Default Applications]\nthis line has no equals sign\n";
        write("config/mimeapps.list", garbage);
        // Both writing and giving back refuse. The file stays byte for byte and no entry is
        // created.
        QVERIFY(!backend().WriteCommand("/opt/zor/ZorEditor %1"));
        QVERIFY(!backend().GiveBack());
        QCOMPARE(readAll(path("config/mimeapps.list")), garbage);
        QVERIFY(!QFileInfo::exists(path("data/applications/zoreditor.desktop")));
    }

    void unwritableFolderFails()
    {
        // "config" is a regular file where the folder for mimeapps.list must go.
        write("config", "a file where the folder should be");
        QVERIFY(!backend().WriteCommand("/opt/zor/ZorEditor %1"));
        // The failing write leaves that file unchanged.
        QCOMPARE(readAll(path("config")), QByteArray("a file where the folder should be"));
    }
};

// The tests need no GUI, so a plain core application runs them.
QTEST_GUILESS_MAIN(tst_TxtAssociationBackend)
#include "tst_txtassociationbackend.moc"
