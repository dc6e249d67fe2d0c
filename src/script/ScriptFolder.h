/** @file ScriptFolder.h
 *  The folder a server's "#CALL [path]" starts from: its "QuestDiary" folder. The scripts that call
 *  sit beside it ("Envir/Market_def/") or below it, and the paths come from Windows: "\" or "\\"
 *  between the parts, any letter case. Names are matched as the file browser shows them, so a GBK
 *  name from a Windows archive matches the Chinese a script writes. */
#pragma once

#include "platform/RegularFile.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class ScriptFolder
{
public:
    /// Folders below the script folder looked into at most.
    static constexpr int DepthLimit = 16;

    /// The script folder of a document: the nearest folder named "QuestDiary" (letter case aside)
    /// from the document's folder upwards, being the folder itself or a child of it. Empty when
    /// there is none: then nothing is looked for across files.
    static QString of(const QString &documentPath);

    /// The parts of a #CALL path: split at "\" and "/", empty parts ("\\") dropped.
    static QStringList callPathParts(const QString &callPath);

    explicit ScriptFolder(const QString &root);
    QString root() const { return m_root; }

    /// The file a #CALL path names in this folder, matched part by part without regard to letter
    /// case (an exact name first where both exist); empty when none. "." and ".." parts never match,
    /// nor does a file that a symbolic link puts outside the folder: a call does not leave the
    /// script folder.
    QString resolve(const QString &callPath) const;

    struct File {
        QString path;        ///< for opening and reading
        QString callPath;    ///< as a #CALL writes it: "\封号系统\群英封号.txt"
        QString gbkCallPath; ///< the same with every name's bytes read as code page 936
    };
    /// Every file of the folder and its subfolders, in name order within each folder. Every walk
    /// below a folder visits each folder once and follows no link out of the folder.
    QVector<File> files() const;
    /// The files that may call into this folder: every script of the folder that holds it (the
    /// server's "Envir", whose "Market_def/", "Npc_def/"… scripts call into "QuestDiary/"), at most
    /// FileLimit of them.
    QVector<File> callerFiles() const;

    /// What a walk below a folder found, and what it could not look into.
    struct Walk {
        QVector<File> files;
        QVector<QPair<QString, FileProblem>> unreadable; ///< folders that could not be listed
        bool fileLimitReached = false;                   ///< FileLimit files were found; the rest was not looked for
        bool depthLimitReached = false;                  ///< some folder lies deeper than DepthLimit and was left out
    };
    /// The scripts below the folder for checking them, with what the walk could not look into.
    Walk scriptsToCheck() const;

    /// Scripts counted toward a limit; other files are not counted.
    static constexpr int FileLimit = 100000;
    /// Whether a file name is a script's: ".txt" in any letter case.
    static bool isScriptName(const QString &name);

private:
    QString m_root;
};

/// The files of a script folder listed once, for resolving many #CALL paths quickly.
class ScriptFolderFiles
{
public:
    explicit ScriptFolderFiles(const QString &root);
    const QVector<ScriptFolder::File> &files() const { return m_files; }
    /// As ScriptFolder::resolve, from the list.
    QString resolve(const QString &callPath) const;

private:
    static QString key(const QStringList &parts);

    QVector<ScriptFolder::File> m_files;
    QHash<QString, QString> m_byKey;
};
