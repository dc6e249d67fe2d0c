/** @file main.cpp
 *  ZorEditor's entry point: the start procedure deploys the carried files, then the main window
 *  loads and opens the file named on the command line, or hands it to the instance that runs. */
#include "FileName.h"
#include "Module1.h"
#include "PreviewScheme.h"
#include "QtChineseTexts.h"
#include "SingleInstance.h"
#include "frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QQuickWindow>

#include <memory>

int main(int argc, char *argv[])
{
    // The preview's web engine takes its scheme only before it starts.
    RegisterPreviewScheme();
    // The preview's small page is drawn in software. Left to itself, the web engine's library makes
    // a shared GL context while the application starts: that loads the GL driver (57 MB resident
    // with the software one) and costs a tenth of a second before the first window shows. Only
    // this process goes without GL: the variable is taken back once the display connection is up,
    // so programs started from here (a browser for the home page) keep theirs.
    const bool glOffHere = !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    if (glOffHere)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine still asks for its context while the application starts; being told there is
    // none is the expected answer, not a warning for the user's terminal.
    static QtMessageHandler passOn = nullptr;
    if (glOffHere)
        passOn = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
                passOn(type, context, text);
        });
    QApplication app(argc, argv);
    if (glOffHere) {
        qInstallMessageHandler(passOn);
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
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
