/** @file PreviewEngineStart.cpp
 *  The preview's small page is drawn in software. Left to itself, the web engine's library makes a
 *  shared GL context while the application starts: that loads the GL driver (57 MB resident with
 *  the software one) and costs a tenth of a second before the first window shows. Only this
 *  process goes without GL: the variable is taken back once the display connection is up, so
 *  programs started from here (a browser for the home page) keep theirs. */
#include "PreviewEngineStart.h"

#include "PreviewScheme.h"

#include <QQuickWindow>
#include <QString>

namespace {

const char GlIntegration[] = "QT_XCB_GL_INTEGRATION";
QtMessageHandler passOn = nullptr;

// The engine still asks for its context while the application starts; being told there is none
// is the expected answer, not a warning for the user's terminal.
void dropNoGlWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
        passOn(type, context, text);
}

} // namespace

PreviewEngineStart::PreviewEngineStart()
{
    RegisterPreviewScheme();
    m_glOffHere = !qEnvironmentVariableIsSet(GlIntegration);
    if (m_glOffHere) {
        qputenv(GlIntegration, "none");
        passOn = qInstallMessageHandler(dropNoGlWarning);
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void PreviewEngineStart::applicationCreated()
{
    if (!m_glOffHere)
        return;
    qInstallMessageHandler(passOn);
    qunsetenv(GlIntegration);
}
