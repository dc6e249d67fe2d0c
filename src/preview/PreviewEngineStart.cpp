/** @file PreviewEngineStart.cpp
 *  The preview's small page is drawn in software. The web engine wants GL contexts shared with the
 *  application's, which must be asked for before the application exists; asked for, the
 *  application makes a shared GL context while it starts, which loads the GL driver (57 MB
 *  resident with the software one) and costs a tenth of a second before the first window shows.
 *  Only this process goes without GL: the variable is taken back once the display connection is
 *  up, so programs started from here (a browser for the home page) keep theirs. */
#include "PreviewEngineStart.h"

#include <QCoreApplication>
#include <QString>

namespace {

const char GlIntegration[] = "QT_XCB_GL_INTEGRATION";
QtMessageHandler passOn = nullptr;

// The application still asks for its shared context while it starts; being told there is none
// is the expected answer, not a warning for the user's terminal.
void dropNoGlWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
        passOn(type, context, text);
}

} // namespace

PreviewEngineStart::PreviewEngineStart()
{
    // Without it the engine, loaded late, warns and cannot share the windows' contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt Quick, which draws the engine's view, reads this when it draws the first time.
    qputenv("QT_QUICK_BACKEND", "software");
    m_glOffHere = !qEnvironmentVariableIsSet(GlIntegration);
    if (m_glOffHere) {
        qputenv(GlIntegration, "none");
        passOn = qInstallMessageHandler(dropNoGlWarning);
    }
}

void PreviewEngineStart::applicationCreated()
{
    if (!m_glOffHere)
        return;
    qInstallMessageHandler(passOn);
    qunsetenv(GlIntegration);
}
