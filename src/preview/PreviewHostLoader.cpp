/** @file PreviewHostLoader.cpp
 *  Loading the preview library. */
#include "PreviewHost.h"

#include "ProgramLibrary.h"

#include <QOpenGLContext>

PreviewHost *LoadPreviewHost(QString *error)
{
    // The engine draws with the application's shared GL context, which exists only when the
    // application was asked for it before it started (PreviewEngineStart); without it the engine
    // would end the process.
    if (!QOpenGLContext::globalShareContext()) {
        if (error)
            *error = QStringLiteral("the application was started without shared GL contexts");
        return nullptr;
    }
    QObject *instance = ProgramLibraryInstance(QStringLiteral("zoreditor-preview"), error);
    auto *host = qobject_cast<PreviewHost *>(instance);
    if (instance && !host && error)
        *error = QStringLiteral("zoreditor-preview is not the preview library of this program");
    return host;
}
