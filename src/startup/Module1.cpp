/** @file Module1.cpp
 *  Start-up deployment of the carried files. */
#include "Module1.h"

#include "Crc32.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "TxtAssociation.h"
#include "platform/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {

bool readCarried(const QString &resource, QByteArray &bytes)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// A folder, a dangling link or a file all count as "something of that name".
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool checksumMatches(const QByteArray &carried, const QString &target)
{
    if (!nameTaken(target))
        return false; // a missing file checks as 0, which a carried copy could in principle match
    try {
        return FileCRC32(target) == BytesCRC32(carried + '\0');
    } catch (const std::exception &) {
        return false; // unreadable: rewrite it
    }
}

// A replaced file that holds the carried bytes already is left as it is: rewriting it would only
// cost every start a write and two flushes to the disk, for the same content.
bool holdsCarriedBytes(const QString &target, const QByteArray &carried)
{
    QByteArray bytes;
    return !QFileInfo(target).isSymLink() && ReadRegularFile(target, bytes) == FileProblem::None && bytes == carried;
}

void deployItem(const CarriedItem &item, const QString &programFolder)
{
    const QString target = programFolder + item.target;
    if (item.mode == DeployMode::Folder) {
        MakeFolder(target);
        return;
    }
    QByteArray bytes;
    if (!readCarried(item.resource, bytes))
        return;
    switch (item.mode) {
    case DeployMode::Replace:
        if (!holdsCarriedBytes(target, bytes))
            WriteResourceFile(bytes, target, WriteReplace);
        break;
    case DeployMode::CreateOnly: WriteResourceFile(bytes, target, WriteCreateOnly); break;
    case DeployMode::ReplaceUnlessChecksum:
        if (!checksumMatches(bytes, target))
            WriteResourceFile(bytes, target, WriteReplace);
        break;
    case DeployMode::Folder: break;
    }
}

} // namespace

QList<CarriedItem> CarriedFiles()
{
    return {
        {QStringLiteral(":/carried/ZOR.chl"), QStringLiteral("/ZOR.chl"), DeployMode::Replace},
        {QStringLiteral(":/carried/SCRIPTS.QLV"), QStringLiteral("/SCRIPTS.QLV"), DeployMode::Replace},
        {QString(), QStringLiteral("/TEMP"), DeployMode::Folder},
        {QStringLiteral(":/carried/preview/bg.gif"), QStringLiteral("/TEMP/bg.gif"), DeployMode::CreateOnly},
        {QStringLiteral(":/carried/preview/bottom.gif"), QStringLiteral("/TEMP/bottom.gif"), DeployMode::CreateOnly},
        {QStringLiteral(":/carried/preview/top.gif"), QStringLiteral("/TEMP/top.gif"), DeployMode::CreateOnly},
        {QStringLiteral(":/carried/preview/c.c"), QStringLiteral("/TEMP/c.c"), DeployMode::Replace},
        {QStringLiteral(":/carried/preview/tmp.htm"), QStringLiteral("/TEMP/tmp.htm"), DeployMode::Replace},
    };
}

qint16 MakeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return 2;
    return QDir().mkdir(path) ? 1 : -1;
}

void WriteResourceFile(const QByteArray &bytes, const QString &path, qint16 mode)
{
    if (mode != WriteReplace && mode != WriteCreateOnly)
        return;
    if (mode == WriteCreateOnly && nameTaken(path))
        return;
    // Create-only goes through the whole-file writer too: a half-written file would never be replaced.
    WriteWholeFile(path, bytes);
}

void DeployCarriedFiles(const QList<CarriedItem> &table, const QString &programFolder)
{
    for (const CarriedItem &item : table) {
        try {
            deployItem(item, programFolder);
        } catch (...) {
            // A step that fails is skipped; start-up goes on with the next one.
        }
    }
}

void Main(const std::function<void()> &showMainWindow)
{
    // A write beyond the largest file this process may write then fails like a full disk and is
    // reported as such, instead of ending the program with every unsaved document.
    std::signal(SIGXFSZ, SIG_IGN);
    DeployCarriedFiles(CarriedFiles(), ProgramFolder());
    TxtOpenCommand();
    OfferTxtAssociation();
    if (showMainWindow)
        showMainWindow();
}
