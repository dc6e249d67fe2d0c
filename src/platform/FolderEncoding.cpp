/** @file FolderEncoding.cpp
 *  The encoding the neighbours of a file are written in, from the start of each. */
#include "FolderEncoding.h"

#include "FolderListing.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

/// Enough files and bytes to tell a folder's habit; a folder of thousands of scripts is not read.
constexpr int MostFiles = 32;
constexpr qint64 HeadBytes = 64 * 1024;

bool isScriptName(const QString &name)
{
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

} // namespace

FolderLeaning EncodingOfNeighbours(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.path();
    const QString own = info.fileName();
    int cp936 = 0, utf8 = 0, read = 0;
    QByteArray head;
    ForEachFolderEntry(folder, false, [&](const FolderEntry &entry) {
        if (!entry.isFile || entry.name == own || !isScriptName(entry.name))
            return true;
        QFile neighbour;
        if (OpenRegularFile(folder + QLatin1Char('/') + entry.name, neighbour) != FileProblem::None)
            return true;
        head = neighbour.read(HeadBytes);
        FileEncodingDetector detector;
        detector.feed(head);
        // A file cut at the end of its head may end inside a character: that says nothing.
        const FileEncoding found = detector.result();
        if (detector.settled() || (detector.weighed() && found == FileEncoding::Cp936))
            ++cp936;
        else if (found != FileEncoding::Cp936)
            ++utf8;
        return ++read < MostFiles;
    });
    if (cp936 == utf8)
        return FolderLeaning::Unknown;
    return cp936 > utf8 ? FolderLeaning::Cp936 : FolderLeaning::Utf8;
}
