/** @file ProgramFolder.cpp
 *  The program folder. */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const char InstalledMarkerName[] = "zoreditor-installed";

namespace {
QString g_override;
}

QString ExecutableFolder() { return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override; }

bool IsInstalledCopy()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(InstalledMarkerName)).isFile();
}

QString ProgramFolder()
{
    if (!g_override.isEmpty())
        return g_override;
    if (!IsInstalledCopy())
        return QCoreApplication::applicationDirPath();
    // The package's folder is the package's: every user, root too, gets the files in his own.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ZorEditor");
    QDir().mkpath(folder);
    return folder;
}

void SetProgramFolder(const QString &path)
{
    g_override = path;
    while (g_override.size() > 1 && g_override.endsWith(QLatin1Char('/')))
        g_override.chop(1);
}
