/** @file main.cpp
 *  ZorEditor's entry point: the start procedure deploys the carried files, then the main window
 *  loads and opens the file named on the command line, or hands it to the instance that runs. */
#include "CheckCommand.h"
#include "FileName.h"
#include "Module1.h"
#include "QtChineseTexts.h"
#include "SingleInstance.h"
#include "frmMain.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char *argv[])
{
    // The script check runs without a window, a display or anything else a start does.
    if (CheckCommand::isAsked(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CheckCommand::run(argc, argv);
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
