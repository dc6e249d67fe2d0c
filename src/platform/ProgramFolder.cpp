/** @file ProgramFolder.cpp
 *  The program folder. */
#include "ProgramFolder.h"

#include <QCoreApplication>

namespace {
QString g_override;
}

QString ProgramFolder()
{
    return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override;
}

void SetProgramFolder(const QString &path)
{
    g_override = path;
    while (g_override.size() > 1 && g_override.endsWith(QLatin1Char('/')))
        g_override.chop(1);
}
