/** @file tst_checkcommand.cpp
 *  "ZorEditor --check" through the real executable, without a display: the lines it prints, its
 *  exit status, and that it does nothing else a start does (no carried files, no instance files). */
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/check");

/// Every file and folder below a folder, relative to it.
QStringList everythingIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

/// A broken script: its third line goes to a label that is not there.
const QByteArray Broken = "[@main]\r\n#ACT\r\ngoto @\xce\xde\r\n"; // "无" in code page 936

/// Makes a file (and its folders) by the bytes of its name.
bool makeFile(const QByteArray &path, const QByteArray &content = Broken)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool makeLink(const QByteArray &target, const QByteArray &link)
{
    return ::symlink(target.constData(), link.constData()) == 0;
}

} // namespace

class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void run_data();
    void run();
    void hostileTrees_data();
    void hostileTrees();
    void commandsGolden();
    void goldenOutput_data();
    void goldenOutput();

private:
    bool makeHostileTrees(const QByteArray &trees);

    QTemporaryDir m_root;
    QString m_program;
    QProcessEnvironment m_env;
};

void tst_CheckCommand::initTestCase()
{
    QVERIFY(m_root.isValid());
    // A copy of the executable in a folder of its own: carried files would be written beside it.
    for (const char *folder : {"program", "home", "config", "data", "run"})
        QVERIFY(QDir().mkpath(m_root.filePath(QString::fromLatin1(folder))));
    m_program = m_root.filePath(QStringLiteral("program/ZorEditor"));
    QVERIFY(QFile::copy(QStringLiteral(ZOR_EXECUTABLE), m_program));
    QFile::setPermissions(m_program, QFile::permissions(m_program) | QFileDevice::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("run")));
    QVERIFY(makeHostileTrees(QFile::encodeName(m_root.filePath(QStringLiteral("trees")))));
    QFile onlyWarnings(m_root.filePath(QStringLiteral("warnings.txt")));
    QVERIFY(onlyWarnings.open(QIODevice::WriteOnly));
    onlyWarnings.write("[@main]\r\n[@MAIN]\r\n");
}

void tst_CheckCommand::cleanupTestCase()
{
    // So that the temporary folder can go whoever runs the test.
    ::chmod(QFile::encodeName(m_root.filePath(QStringLiteral("trees/locked/QuestDiary/shut"))).constData(), 0755);
}

void tst_CheckCommand::run_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("someLines");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("error");
    const QString warnings = m_root.filePath(QStringLiteral("warnings.txt"));
    QTest::newRow("a folder with errors") << QStringList{"Envir"} << 1
        << QStringList{"Envir/QuestDiary/坏的.txt:4: 错误: 未定义的标签 @quest1_2",
                       "Envir/QuestDiary/坏的.txt:11: 警告: #ELSEACT 之前本段没有 #IF",
                       "Envir/QuestDiary/子/被调用.txt:4: 错误: 未定义的标签 @谁也没有"}
        << 11 << QString();
    QTest::newRow("hints asked for") << QStringList{"--hints", "Envir"} << 1
        << QStringList{"Envir/QuestDiary/坏的.txt:20: 提示: 没有用到的标签 @没人用"} << 14 << QString();
    QTest::newRow("a clean file") << QStringList{"Envir/QuestDiary/好的.txt"} << 0 << QStringList() << 0 << QString();
    QTest::newRow("warnings only") << QStringList{warnings} << 0
        << QStringList{warnings + QStringLiteral(":2: 警告: 标签 @MAIN 重复定义（另见第 1 行）")} << 2 << QString();
    QTest::newRow("an input not read, whatever else") << QStringList{"nothing.txt", "Envir"} << 2
        << QStringList{"Envir/QuestDiary/坏的.txt:4: 错误: 未定义的标签 @quest1_2"} << 11
        << QStringLiteral("无法读取 nothing.txt: 文件不存在");
    QTest::newRow("nothing to check") << QStringList() << 2 << QStringList() << 0 << QStringLiteral("用法");
    // clang-format on
}

void tst_CheckCommand::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, someLines);
    QFETCH(int, lineCount);
    QFETCH(QString, error);
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(Fixtures);
    process.start(m_program, QStringList{QStringLiteral("--check")} + arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), lineCount);
    for (const QString &line : someLines)
        QVERIFY2(lines.contains(line), qPrintable(line));
    if (error.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(err.contains(error), qPrintable(err));
    // Nothing else a start does: no carried files, no settings, no instance lock or socket.
    QCOMPARE(everythingIn(m_root.filePath(QStringLiteral("program"))), QStringList{QStringLiteral("ZorEditor")});
    for (const char *folder : {"home", "config", "data", "run"})
        QCOMPARE(everythingIn(m_root.filePath(QString::fromLatin1(folder))), QStringList());
}

bool tst_CheckCommand::makeHostileTrees(const QByteArray &t)
{
    bool made = true;
    // Links back into the tree, and one out of it: walked, each hung the check for hours.
    made = made && makeFile(t + "/loop/QuestDiary/bad.txt");
    made = made && makeLink("..", t + "/loop/QuestDiary/up") && makeLink(".", t + "/loop/QuestDiary/here")
        && makeLink("../QuestDiary", t + "/loop/QuestDiary/again") && makeLink("../..", t + "/loop/QuestDiary/out");
    // A link out of the tree to scripts of another tree.
    made = made && makeFile(t + "/tree/QuestDiary/good.txt", "[@main]\r\n") && makeFile(t + "/elsewhere/bad.txt")
        && makeLink("../../elsewhere", t + "/tree/QuestDiary/linked");
    // Deeper than the walk goes.
    made = made && makeFile(t + "/deep/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/bad.txt");
    // A broken script behind 100,000 files that are not scripts.
    for (int i = 0; made && i < 100000; ++i)
        made = makeFile(t + "/many/" + QByteArray::number(i).rightJustified(6, '0') + ".bak", QByteArray());
    made = made && makeFile(t + "/many/zz.txt");
    // Names that would forge a finding, retitle the terminal, or are GBK bytes.
    made = made && makeFile(t + "/names/a\nforged.txt:99: \xe9\x94\x99\xe8\xaf\xaf: x.txt")
        && makeFile(t + "/names/\x1b]0;owned\x07.txt") && makeFile(t + "/names/\xb2\xe2\xca\xd4.txt");
    // A folder that the user who checks may not read (the check runs as nobody for it).
    made = made && makeFile(t + "/locked/QuestDiary/good.txt", "[@main]\r\n")
        && makeFile(t + "/locked/QuestDiary/shut/bad.txt")
        && ::chmod((t + "/locked/QuestDiary/shut").constData(), 0) == 0;
    return made;
}

void tst_CheckCommand::hostileTrees_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray undefined = ":3: \xe9\x94\x99\xe8\xaf\xaf: \xe6\x9c\xaa\xe5\xae\x9a\xe4\xb9\x89\xe7\x9a\x84\xe6\xa0\x87"
                                 "\xe7\xad\xbe @\xe6\x97\xa0\n"; // ":3: 错误: 未定义的标签 @无"
    QTest::newRow("links back into the tree") << QStringList{"loop"} << false << 1
                                              << "loop/QuestDiary/bad.txt" + undefined << QByteArray();
    QTest::newRow("a link out of the tree") << QStringList{"tree"} << false << 0 << QByteArray() << QByteArray();
    QTest::newRow("a link out of the tree, named") << QStringList{"tree", "tree/QuestDiary/linked"} << false << 1
                                                   << "tree/QuestDiary/linked/bad.txt" + undefined << QByteArray();
    QTest::newRow("deeper than the walk goes") << QStringList{"deep"} << false << 2 << QByteArray()
        << QStringLiteral("未检查完 deep: 文件夹超过 16 层, 更深的没有检查\n").toUtf8();
    QTest::newRow("behind many files that are not scripts") << QStringList{"many"} << false << 1
                                                            << "many/zz.txt" + undefined << QByteArray();
    QTest::newRow("names quoted or as their bytes") << QStringList{"names"} << false << 1
        << "\"names/\\033]0;owned\\a.txt\"" + undefined
               + "\"names/a\\nforged.txt:99: \xe9\x94\x99\xe8\xaf\xaf: x.txt\"" + undefined
               + "names/\xb2\xe2\xca\xd4.txt" + undefined
        << QByteArray();
    QTest::newRow("a missing input named by GBK bytes") << QStringList{"\"$(printf '\\262\\342')\""} << false << 2 << QByteArray()
        << QByteArray("\xe6\x97\xa0\xe6\xb3\x95\xe8\xaf\xbb\xe5\x8f\x96 \xb2\xe2: "); // "无法读取 " and the name's bytes
    QTest::newRow("a folder that cannot be read") << QStringList{"locked"} << true << 2 << QByteArray()
        << QStringLiteral("无法读取 locked/QuestDiary/shut: 没有读取权限\n").toUtf8();
    // clang-format on
}

void tst_CheckCommand::hostileTrees()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, asNobody);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_root.filePath(QStringLiteral("trees")));
    // Through a shell, as a hook runs it: the arguments are shell words, so that a name can be
    // given by bytes that are not UTF-8.
    QStringList command = {QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("exec \"$0\" --check ") + arguments.join(QLatin1Char(' ')), m_program};
    if (asNobody) {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to check as another user");
        QVERIFY(::chmod(QFile::encodeName(m_root.path()).constData(), 0755) == 0); // the way in, for nobody
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}
            + command;
    }
    const QString program = command.takeFirst();
    process.start(program, command);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray printed = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(process.exitCode() == status, printed + errors);
    QCOMPARE(printed, out);
    QVERIFY2(err.isEmpty() ? errors.isEmpty() : errors.contains(err), errors);
}

void tst_CheckCommand::commandsGolden()
{
    // Scripts as servers write them, with the command faults real scripts hold: the whole output
    // against the file beside them.
    const QString folder = Fixtures + QStringLiteral("/commands");
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(folder);
    process.start(m_program, {QStringLiteral("--check"), QStringLiteral("Envir")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0); // warnings only
    QFile expected(folder + QStringLiteral("/expected.txt"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray out = process.readAllStandardOutput();
    QCOMPARE(QString::fromUtf8(out).split(QLatin1Char('\n')),
             QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n')));
}

void tst_CheckCommand::goldenOutput_data()
{
    // clang-format off
    // What the check prints, whole, beside each fixture tree: "check" holds one fault of each kind,
    // "blocks" called blocks, a merchant's header, dialogue without "#SAY", help and message texts
    // with "@".
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("golden");
    for (const char *tree : {"check", "blocks"}) {
        const QString name = QString::fromLatin1(tree);
        QTest::addRow("%s: errors and warnings", tree) << name << QStringList{"Envir"} << "Envir.check.golden";
        QTest::addRow("%s: with hints", tree) << name << QStringList{"--hints", "Envir"} << "Envir.hints.golden";
    }
    // clang-format on
}

void tst_CheckCommand::goldenOutput()
{
    QFETCH(QString, tree);
    QFETCH(QStringList, arguments);
    QFETCH(QString, golden);
    tree = QStringLiteral(TEST_DATA_DIR "/") + tree;
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(tree);
    process.start(m_program, QStringList{QStringLiteral("--check")} + arguments);
    QVERIFY(process.waitForFinished(60000));
    QFile expected(tree + QLatin1Char('/') + golden);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(expected.readAll()));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 1);
}

QTEST_GUILESS_MAIN(tst_CheckCommand)
#include "tst_checkcommand.moc"
