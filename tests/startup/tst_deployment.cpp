/** @file tst_deployment.cpp
 *  Tests of start-up deployment: the carried-file table, the write modes, the checksum mode and
 *  a program folder that cannot be written. */
#include "startup/Crc32.h"
#include "startup/Module1.h"
#include "platform/ProgramFolder.h"
#include "ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "TestFiles.h"
#include "platform/WholeFileWriter.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A real file used as the resource of hand-made tables. initTestCase fails at once if it is
// absent.
const QString CarriedUpdater = QStringLiteral(TEST_DATA_DIR "/startup/Update.exe");

// True only when the file opens and every byte is written, so a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unopenable file gives an empty array, so comparing with QByteArray() also covers "never
// created".
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixed UTC time far in the past. A backdated file keeps it only if no later step writes it, so
// the tests read "still OldTime" as "left alone".
const QDateTime OldTime = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// setFileTime needs an open file, so the file is opened read-write. A missing file makes this
// return false.
bool backdate(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(OldTime, QFileDevice::FileModificationTime);
}

} // namespace

class tst_Deployment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void carriedTable();
    void mainDeploysThenShowsWindow();
    void replaceRewritesEditedFile();
    void replaceLeavesIdenticalFileAlone();
    void createOnlyKeepsEditAndRestoresDeleted();
    void checksumMode_data();
    void checksumMode();
    void writeResourceFileModes_data();
    void writeResourceFileModes();
    void failedReplaceKeepsOldFile();
    void makeFolder_data();
    void makeFolder();
    void unwritableProgramFolder();
    void missingResourceSkipsOnlyItsStep();
    void whatIsNotARegularFileIsLeftAsItIs();
    void aFileSizeLimitEndsAWriteNotTheProgram();

private:
    // relative is appended as it stands, so it must begin with '/'. The default gives the program
    // folder itself.
    QString prog(const QString &relative = QString()) const { return m_dir->path() + relative; }
    // Recreated in init, so each test starts in an empty folder. Replacing it deletes the previous
    // one with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_home;
    ScriptedPrompt m_prompt; // declines the association question that Main asks
};

void tst_Deployment::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // HOME is redirected before any test, so settings written by Main land in a temporary folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QVERIFY(QFileInfo(CarriedUpdater).isFile());
}

void tst_Deployment::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Clears the program folder after each test, so no test runs against a folder that has already
// been deleted.
void tst_Deployment::cleanup() { SetProgramFolder(QString()); }

void tst_Deployment::carriedTable()
{
    // The order is checked entry by entry. The "/TEMP" folder entry comes before the files placed
    // inside it.
    const QList<CarriedItem> table = CarriedFiles();
    struct Expected {
        const char *resource;
        const char *target;
        DeployMode mode;
    };
    const Expected expected[] = {
        {":/carried/ZOR.chl", "/ZOR.chl", DeployMode::Replace},
        {":/carried/SCRIPTS.QLV", "/SCRIPTS.QLV", DeployMode::Replace},
        {"", "/TEMP", DeployMode::Folder},
        {":/carried/preview/bg.gif", "/TEMP/bg.gif", DeployMode::CreateOnly},
        {":/carried/preview/bottom.gif", "/TEMP/bottom.gif", DeployMode::CreateOnly},
        {":/carried/preview/top.gif", "/TEMP/top.gif", DeployMode::CreateOnly},
        {":/carried/preview/c.c", "/TEMP/c.c", DeployMode::Replace},
        {":/carried/preview/tmp.htm", "/TEMP/tmp.htm", DeployMode::Replace},
    };
    QCOMPARE(table.size(), int(std::size(expected)));
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(table[i].resource, QString::fromLatin1(expected[i].resource));
        QCOMPARE(table[i].target, QString::fromLatin1(expected[i].target));
        QCOMPARE(table[i].mode, expected[i].mode);
    }
    // Every entry except folders must name a non-empty resource. A failure shows the resource
    // name.
    for (const CarriedItem &item : table) {
        if (item.mode != DeployMode::Folder)
            QVERIFY2(QFileInfo(item.resource).size() > 0, qPrintable(item.resource));
    }
}

void tst_Deployment::mainDeploysThenShowsWindow()
{
    SetProgramFolder(prog());
    int shown = 0;
    bool deployedBeforeShown = false;
    // Main calls the lambda where the window is shown. The lambda records whether the files and
    // the TEMP folder already exist at that moment.
    Main([&] {
        ++shown;
        deployedBeforeShown = QFileInfo::exists(prog("/ZOR.chl")) && QFileInfo(prog("/TEMP")).isDir();
    });
    QCOMPARE(shown, 1);
    QVERIFY(deployedBeforeShown);
    QCOMPARE(readBytes(prog("/ZOR.chl")), readBytes(":/carried/ZOR.chl"));
    QCOMPARE(readBytes(prog("/SCRIPTS.QLV")), readBytes(":/carried/SCRIPTS.QLV"));
}

void tst_Deployment::replaceRewritesEditedFile()
{
    SetProgramFolder(prog());
    // One edit is short. The other is over 1 MiB, so a shorter carried copy must truncate the
    // file, not overwrite just its start.
    QVERIFY(writeBytes(prog("/ZOR.chl"), "[data]\r\nLangName=edited by the user\r\n"));
    QVERIFY(writeBytes(prog("/SCRIPTS.QLV"),
                       "much longer than the carried copy could ever be... " + QByteArray(1 << 20, 'x')));
    Main({});
    QCOMPARE(readBytes(prog("/ZOR.chl")), readBytes(":/carried/ZOR.chl"));
    QCOMPARE(readBytes(prog("/SCRIPTS.QLV")), readBytes(":/carried/SCRIPTS.QLV"));
}

void tst_Deployment::replaceLeavesIdenticalFileAlone()
{
    // The same bytes are not written again; one byte changed, or one more, and they are.
    SetProgramFolder(prog());
    Main({});
    const QByteArray carried = readBytes(":/carried/ZOR.chl");
    // Returns 0 when stat fails. An unchanged inode shows the file was not replaced by a new one.
    const auto inode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // After backdating, a second Main must keep both the modification time and the inode: the file
    // was neither rewritten in place nor swapped.
    QVERIFY(backdate(prog("/ZOR.chl")));
    const ino_t before = inode(prog("/ZOR.chl"));
    Main({});
    QCOMPARE(QFileInfo(prog("/ZOR.chl")).lastModified().toUTC(), OldTime);
    QCOMPARE(inode(prog("/ZOR.chl")), before);

    QByteArray changed = carried;
    // Flipping the lowest bit of the middle byte keeps the size. The second edit keeps the prefix
    // and adds one byte. Both must be rewritten, so the comparison cannot rest on size or a prefix
    // alone.
    changed[changed.size() / 2] = changed.at(changed.size() / 2) ^ 1;
    for (const QByteArray &edited : {changed, carried + '\n'}) {
        QVERIFY(writeBytes(prog("/ZOR.chl"), edited));
        QVERIFY(backdate(prog("/ZOR.chl")));
        Main({});
        QCOMPARE(readBytes(prog("/ZOR.chl")), carried);
        QVERIFY(QFileInfo(prog("/ZOR.chl")).lastModified().toUTC() != OldTime);
    }
}

void tst_Deployment::createOnlyKeepsEditAndRestoresDeleted()
{
    QVERIFY(QDir(prog()).mkdir("TEMP"));
    // Both targets share one source. Only top.gif exists beforehand, holding "edited".
    const QList<CarriedItem> table{
        {CarriedUpdater, QStringLiteral("/TEMP/top.gif"), DeployMode::CreateOnly},
        {CarriedUpdater, QStringLiteral("/TEMP/bg.gif"), DeployMode::CreateOnly},
    };
    QVERIFY(writeBytes(prog("/TEMP/top.gif"), "edited"));
    DeployCarriedFiles(table, prog());
    QCOMPARE(readBytes(prog("/TEMP/top.gif")), QByteArray("edited"));
    QCOMPARE(readBytes(prog("/TEMP/bg.gif")), readBytes(CarriedUpdater));

    // Once deleted, a CreateOnly file is written again on the next run.
    QVERIFY(QFile::remove(prog("/TEMP/top.gif")));
    DeployCarriedFiles(table, prog());
    QCOMPARE(readBytes(prog("/TEMP/top.gif")), readBytes(CarriedUpdater));
}

void tst_Deployment::checksumMode_data()
{
    // clang-format off
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("rewritten");

    // Only "same" is left untouched. A copy one byte short ("truncated") and an empty file both
    // count as different.
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("same content") << "same" << false;
    QTest::newRow("other version") << "other" << true;
    QTest::newRow("truncated copy") << "truncated" << true;
    QTest::newRow("empty file") << "empty" << true;
    // clang-format on
}

void tst_Deployment::checksumMode()
{
    QFETCH(QString, state);
    QFETCH(bool, rewritten);

    const QByteArray carried = readBytes(CarriedUpdater);
    const QString target = prog("/Update.exe");
    if (state == "same")
        QVERIFY(writeBytes(target, carried));
    else if (state == "other")
        QVERIFY(writeBytes(target, "ZorEditor updater stand-in, version 1\r\n"));
    else if (state == "truncated")
        QVERIFY(writeBytes(target, carried.left(carried.size() - 1)));
    else if (state == "empty")
        QVERIFY(writeBytes(target, QByteArray()));
    // A missing target has nothing to backdate. Every other state starts at OldTime, so the last
    // check tells a rewrite apart.
    if (state != "missing")
        QVERIFY(backdate(target));

    DeployCarriedFiles({{CarriedUpdater, QStringLiteral("/Update.exe"), DeployMode::ReplaceUnlessChecksum}}, prog());

    QCOMPARE(readBytes(target), carried);
    // The deployed file's checksum follows FileCRC32's rule: the carried bytes plus one zero byte.
    QCOMPARE(FileCRC32(target), BytesCRC32(carried + '\0'));
    QCOMPARE(QFileInfo(target).lastModified().toUTC() != OldTime, rewritten);
}

void tst_Deployment::writeResourceFileModes_data()
{
    // clang-format off
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");

    // Mode 0 always writes and mode 1 writes only when the file is missing. The rows for 2 and -1
    // expect nothing written and an existing file kept.
    QTest::newRow("replace, missing") << false << 0 << QByteArray("new");
    QTest::newRow("replace, existing") << true << 0 << QByteArray("new");
    QTest::newRow("create only, missing") << false << 1 << QByteArray("new");
    QTest::newRow("create only, existing") << true << 1 << QByteArray("old content");
    QTest::newRow("other mode, missing") << false << 2 << QByteArray();
    QTest::newRow("other mode, existing") << true << -1 << QByteArray("old content");
    // clang-format on
}

void tst_Deployment::writeResourceFileModes()
{
    QFETCH(bool, existing);
    QFETCH(int, mode);
    QFETCH(QByteArray, expected);

    const QString path = prog("/file.bin");
    if (existing)
        QVERIFY(writeBytes(path, "old content"));
    WriteResourceFile("new", path, static_cast<qint16>(mode));
    // An existing file must still exist. A missing one may appear only when expected is non-null,
    // and QByteArray() in the "other mode, missing" row is null.
    QCOMPARE(QFileInfo::exists(path), existing || !expected.isNull());
    QCOMPARE(readBytes(path), expected);
}

void tst_Deployment::failedReplaceKeepsOldFile()
{
    const QString path = prog("/ZOR.chl");
    QVERIFY(writeBytes(path, "old content"));
    {
        // While the limit object lives, both 16384-byte writes go past 4096 bytes and must fail,
        // one replacing and one creating.
        const TestFiles::FileSizeLimit limit(4096);
        WriteResourceFile(QByteArray(16384, 'n'), path, 0);
        WriteResourceFile(QByteArray(16384, 'n'), prog("/created.bin"), 1);
    }
    QCOMPARE(readBytes(path), QByteArray("old content"));
    // Neither a half file nor a leftover temporary file stays behind.
    QCOMPARE(QDir(prog()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZOR.chl"});

    // A folder of the target's name stays a folder.
    QVERIFY(QDir(prog()).mkdir("SCRIPTS.QLV"));
    // Replacing onto a folder must leave the folder in place.
    WriteResourceFile("new", prog("/SCRIPTS.QLV"), 0);
    QVERIFY(QFileInfo(prog("/SCRIPTS.QLV")).isDir());
}

void tst_Deployment::makeFolder_data()
{
    // clang-format off
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expected");

    // MakeFolder returns 1 when it creates the folder and 2 when it is already there, with or
    // without a trailing separator. It returns -1 when a file has the name, or the parent is a
    // file or missing, so parents are not created.
    QTest::newRow("created") << "" << "/TEMP" << 1;
    QTest::newRow("exists") << "dir TEMP" << "/TEMP" << 2;
    QTest::newRow("exists, trailing separator") << "dir TEMP" << "/TEMP/" << 2;
    QTest::newRow("a file of that name") << "file TEMP" << "/TEMP" << -1;
    QTest::newRow("parent is a file") << "file plain" << "/plain/TEMP" << -1;
    QTest::newRow("parent missing") << "" << "/missing/TEMP" << -1;
    // clang-format on
}

void tst_Deployment::makeFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, path);
    QFETCH(int, expected);

    // The setup is "kind name". An empty setup splits into one empty part, so neither branch runs.
    const QStringList parts = setup.split(QLatin1Char(' '));
    if (parts.first() == "dir")
        QVERIFY(QDir(prog()).mkdir(parts.last()));
    else if (parts.first() == "file")
        QVERIFY(writeBytes(prog("/" + parts.last()), "x"));

    QCOMPARE(MakeFolder(prog(path)), static_cast<qint16>(expected));
    // A positive result must leave a folder at the path, and -1 must leave none.
    if (expected > 0)
        QVERIFY(QFileInfo(prog(path)).isDir());
    else
        QVERIFY(!QFileInfo(prog(path)).isDir());
}

void tst_Deployment::unwritableProgramFolder()
{
    // Under a regular file nothing can be created, whoever runs the test.
    QVERIFY(writeBytes(prog("/plain"), "x"));
    // The program folder lies under a regular file, so no step can succeed. Main must still show
    // the window exactly once.
    SetProgramFolder(prog("/plain/ZorEditor"));
    int shown = 0;
    Main([&] { ++shown; });
    QCOMPARE(shown, 1);

    DeployCarriedFiles({{CarriedUpdater, QStringLiteral("/Update.exe"), DeployMode::ReplaceUnlessChecksum},
                        {CarriedUpdater, QStringLiteral("/top.gif"), DeployMode::CreateOnly}},
                       prog("/plain/ZorEditor"));
    // The file is unchanged and it is the only entry, so no step left anything behind.
    QCOMPARE(readBytes(prog("/plain")), QByteArray("x"));
    QCOMPARE(QDir(prog()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"plain"});

    // An updater that cannot be read (here a folder) is rewritten where possible and never stops
    // the steps after it.
    QVERIFY(QDir(prog()).mkdir("Update.exe"));
    DeployCarriedFiles({{CarriedUpdater, QStringLiteral("/Update.exe"), DeployMode::ReplaceUnlessChecksum},
                        {CarriedUpdater, QStringLiteral("/after.bin"), DeployMode::Replace}},
                       prog());
    QVERIFY(QFileInfo(prog("/Update.exe")).isDir());
    // The item after the folder is still written from the carried file.
    QCOMPARE(readBytes(prog("/after.bin")), readBytes(CarriedUpdater));
}

void tst_Deployment::missingResourceSkipsOnlyItsStep()
{
    // Both items with missing resources are skipped. The Folder item, which has an empty resource,
    // still makes TEMP, so the CreateOnly item after it lands inside.
    DeployCarriedFiles(
        {{QStringLiteral(":/carried/no-such-item"), QStringLiteral("/ghost.bin"), DeployMode::Replace},
         {QStringLiteral(":/carried/no-such-item"), QStringLiteral("/ghost2.bin"), DeployMode::ReplaceUnlessChecksum},
         {QString(), QStringLiteral("/TEMP"), DeployMode::Folder},
         {QStringLiteral(":/carried/ZOR.chl"), QStringLiteral("/TEMP/ZOR.chl"), DeployMode::CreateOnly}},
        prog());
    QVERIFY(!QFileInfo::exists(prog("/ghost.bin")));
    QVERIFY(!QFileInfo::exists(prog("/ghost2.bin")));
    QCOMPARE(readBytes(prog("/TEMP/ZOR.chl")), readBytes(":/carried/ZOR.chl"));
}

void tst_Deployment::whatIsNotARegularFileIsLeftAsItIs()
{
    // A FIFO would hang a reader for ever; a link to a device would feed it without end.
    QCOMPARE(::mkfifo(QFile::encodeName(prog("/ZOR.chl")).constData(), 0666), 0);
    QVERIFY(QFile::link("/dev/zero", prog("/Update.exe")));
    DeployCarriedFiles({{QStringLiteral(":/carried/ZOR.chl"), QStringLiteral("/ZOR.chl"), DeployMode::Replace},
                        {CarriedUpdater, QStringLiteral("/Update.exe"), DeployMode::ReplaceUnlessChecksum},
                        {CarriedUpdater, QStringLiteral("/after.bin"), DeployMode::Replace}},
                       prog());
    // The FIFO is still there and was not replaced by a regular file. The link was kept as well.
    QCOMPARE(QFileInfo(prog("/ZOR.chl")).isFile(), false);
    QVERIFY(QFileInfo(prog("/Update.exe")).isSymLink());
    QCOMPARE(readBytes(prog("/after.bin")), readBytes(CarriedUpdater));
    // On the FIFO, FileCRC32 is expected to throw rather than block.
    QVERIFY_THROWS_EXCEPTION(std::exception, FileCRC32(prog("/ZOR.chl")));
}

void tst_Deployment::aFileSizeLimitEndsAWriteNotTheProgram()
{
    // In a child process with the default signal handling, as the program starts with.
    SetProgramFolder(prog());
    // The signal disposition and the size limit are changed only in the child, so the test process
    // keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        // Under the default disposition, going past RLIMIT_FSIZE ends the process with SIGXFSZ.
        // Main runs before the limit is set, so its start-up setup is in place by then.
        std::signal(SIGXFSZ, SIG_DFL);
        Main(nullptr);
        // A 64-byte limit, so the 4096-byte write must go past it.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 when the write reports failure and 1 when it claims success.
        const bool written = WriteWholeFile(prog("/big.txt"), QByteArray(4096, 'x'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // If the child did not exit normally, a signal ended it, which is the failure this test looks
    // for.
    QVERIFY2(WIFEXITED(status), "the write ended the process");
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(tst_Deployment)
#include "tst_deployment.moc"
