/** @file ScriptFolderCheck.h
 *  Checks the scripts of files and folders as a whole: every ".txt" file below a folder given,
 *  each file given, with the callers of their script folders read for what they tell. What the
 *  command line and the "检查脚本文件夹" command both run. */
#pragma once

#include "ScriptCallIndex.h"

struct ScriptFolderCheckOptions {
    bool hints = false;
    ScriptCallIndex::Options reading;
};

/// Something the check did not look at: an input, file or folder that could not be read, or the
/// rest of a folder that a limit left out.
struct ScriptCheckGap {
    QString path;
    QString reason;     ///< in Chinese: "没有读取权限"
    bool limit = false; ///< a limit reached, rather than a failed read

    /// "无法读取 path: reason", or "未检查完 path: reason" for a limit, for a person to read: a name
    /// in GBK bytes shows as its characters.
    QString text() const;
    /// The words before the path: "无法读取" or "未检查完".
    QString lead() const;
};

struct ScriptFolderCheckResult {
    /// By file, in the order the inputs name them (a folder's files in name order), each in line order.
    ScriptFindings findings;
    /// Inputs, files and folders that could not be read, and limits reached, in the order met.
    QVector<ScriptCheckGap> gaps;
    int filesChecked = 0;
    bool stopped = false;
};

/// The script files the inputs name: an input itself when it is a file, else every ".txt" below it
/// (see ScriptFolder::scriptsToCheck). What was not looked at is added to gaps.
QStringList scriptFilesOf(const QStringList &inputs, QVector<ScriptCheckGap> &gaps);

ScriptFolderCheckResult checkScripts(const QStringList &inputs, const ScriptFolderCheckOptions &options);

/// Why a file could not be read, in Chinese.
QString fileProblemText(FileProblem problem);

Q_DECLARE_METATYPE(ScriptFolderCheckResult)
