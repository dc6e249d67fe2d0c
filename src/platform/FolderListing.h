/** @file FolderListing.h
 *  The entries of a folder, named as the file system holds them (see FileName.h): a name that is not
 *  UTF-8 (a GBK name from a Windows archive) still names its own file, and reads as code page 936
 *  text where it is shown. */
#pragma once

#include "RegularFile.h"

#include <QString>
#include <QVector>

#include <functional>

struct FolderEntry {
    QString name;        ///< the name for building paths; every byte survives
    QString displayName; ///< the name to show: its bytes read as code page 936 when they are not UTF-8
    bool isDir = false;  ///< a folder, also through a symbolic link
    bool isFile = false; ///< a regular file, also through a symbolic link
    bool isWritable = false;
    bool isLink = false; ///< a symbolic link itself
};

/// Calls visit for each entry but "." and ".." in the file system's order, until it returns false.
/// With foldersOnly, other entries are passed over without asking the file system about them.
/// False when the folder could not be read.
bool ForEachFolderEntry(const QString &folder, bool foldersOnly, const std::function<bool(const FolderEntry &)> &visit);
/// Every entry but "." and "..", in name order whatever the letter case; empty when unreadable.
QVector<FolderEntry> ListFolder(const QString &folder);
/// The same, with why the folder could not be read in problem (None when it could). A folder whose
/// names can be read but whose entries cannot be looked at (no search permission) is unreadable too.
QVector<FolderEntry> ListFolder(const QString &folder, FileProblem &problem);
/// Whether path names a folder, also through a symbolic link.
bool IsFolder(const QString &path);
