/** @file tst_checkcommand.cpp
 *  "ZorEditor --check" through the real executable, without a display: the lines it prints, its
 *  exit status, and that it does nothing else a start does (no carried files, no instance files). */
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();

private:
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
    QFile onlyWarnings(m_root.filePath(QStringLiteral("warnings.txt")));
    QVERIFY(onlyWarnings.open(QIODevice::WriteOnly));
    onlyWarnings.write("[@main]\r\n[@MAIN]\r\n");
}

void tst_CheckCommand::run_data()
{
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

QTEST_GUILESS_MAIN(tst_CheckCommand)
#include "tst_checkcommand.moc"
