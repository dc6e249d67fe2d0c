/** @file PreviewPageFiles.cpp
 *  Reading the preview page's files. */
#include "PreviewPageFiles.h"

#include <QFile>
#include <QFileInfo>

const QStringList &PreviewPageFiles::names()
{
    static const QStringList files = {QStringLiteral("tmp.htm"), QStringLiteral("c.c"), QStringLiteral("top.gif"),
                                      QStringLiteral("bg.gif"), QStringLiteral("bottom.gif")};
    return files;
}

QByteArray PreviewPageFiles::read(const QString &name)
{
    // A name outside the five is refused before any path is built, so "../x" or "sub/tmp.htm"
    // never reaches the disk.
    if (!names().contains(name))
        return QByteArray();
    const QString file = m_folder + QLatin1Char('/') + name;
    QFile input(file);
    if (!QFileInfo(file).isFile() || !input.open(QIODevice::ReadOnly))
        return QByteArray();
    // A name is recorded only after its file opened, once per call, so a file read twice appears
    // twice.
    m_read << name;
    return input.readAll();
}
