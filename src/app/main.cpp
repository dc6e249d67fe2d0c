/** @file main.cpp
 *  ZorEditor's entry point: the start procedure deploys the carried files, then the main window
 *  loads and opens the file named on the command line, or hands it to the instance that runs. */
#include "check/CheckCommandLine.h"
#include "platform/FileName.h"
#include "startup/Module1.h"
#include "platform/QtChineseTexts.h"
#include "startup/SingleInstance.h"
#include "main/frmMain.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/// Answers "--version" and "--help" given alone on the command line; anything else is a path.
bool answerInformationOption(int argc, char *argv[])
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("ZorEditor " ZOR_VERSION "\n", stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(
            "用法:\n"
            "  zoreditor [文件]\n"
            "      打开文件；编辑器已在运行时由它打开。文件名可以含空格，不必加引号。\n"
            "  zoreditor --check [--hints] 文件夹或文件...\n"
            "      检查脚本，结果写到标准输出；--hints 也列出提示。\n"
            "      退出码：0 没有错误，1 有错误，2 有文件无法读取或没有检查。\n"
            "  zoreditor --version\n"
            "      显示版本。\n"
            "  zoreditor --help\n"
            "      显示本说明。\n",
            stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answerInformationOption(argc, argv))
        return 0;
    // The script check runs without a window, a display or anything else a start does.
    if (CheckCommandLine::isAsked(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CheckCommandLine::run(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZorEditor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    InstallQtChineseTexts(app);

    // The whole rest of the command line is one path, spaces included, kept to its exact bytes
    // (a name that is not valid UTF-8 still names its own file).
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << FileNameFromBytes(QByteArray(argv[i]));
    const QString commandLine = words.join(QLatin1Char(' '));

    SingleInstance instance(ProductTitle);
    std::unique_ptr<frmMain> window;
    Main([&window, &commandLine, &instance] {
        window = std::make_unique<frmMain>();
        if (!window->Load(commandLine, &instance))
            window.reset(); // another instance took the command line
    });
    return window ? QApplication::exec() : 0;
}
