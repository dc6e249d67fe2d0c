/** @file Module1.h
 *  The start procedure: writes the files the program carries into its folder, offers the ".txt"
 *  association, then shows the main window. The deployment table is data, so what is written where and how is in one place. */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

/// Modes of WriteResourceFile; any other value writes nothing.
constexpr qint16 WriteReplace = 0;
constexpr qint16 WriteCreateOnly = 1;

/// How one carried item reaches the program folder.
enum class DeployMode {
    Replace,               ///< written at every start
    CreateOnly,            ///< written only when no file of that name exists
    Folder,                ///< a folder made with MakeFolder; no resource
    ReplaceUnlessChecksum, ///< rewritten unless the file's FileCRC32 equals the carried copy's
};

struct CarriedItem {
    QString resource; ///< Qt resource path, ":/carried/…"; empty for a folder
    QString target;   ///< relative to the program folder, beginning with '/'
    DeployMode mode;
};

/// The carried items in the order they are deployed.
QList<CarriedItem> CarriedFiles();

/// 2 when a folder of that name exists, 1 after creating it, -1 when it could not be created.
qint16 MakeFolder(const QString &path);

/// Writes bytes to path: WriteReplace creates or replaces the file (a failed write leaves the old
/// file whole), WriteCreateOnly writes only when nothing of that name exists. Silent on failure.
void WriteResourceFile(const QByteArray &bytes, const QString &path, qint16 mode);

/// Deploys every item of table into programFolder; each item is independent and a failing one is
/// skipped without a message.
void DeployCarriedFiles(const QList<CarriedItem> &table, const QString &programFolder);

/// Deploys CarriedFiles() into ProgramFolder(), forms the ".txt" open command and offers the
/// association when text files are not this program's yet, then calls showMainWindow.
void Main(const std::function<void()> &showMainWindow);
