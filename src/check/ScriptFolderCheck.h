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

struct ScriptFolderCheckResult {
    /// By file, in the order the inputs name them (a folder's files in name order), each in line order.
    ScriptFindings findings;
    /// Inputs and files that could not be read: "path: reason".
    QStringList unreadable;
    int filesChecked = 0;
    bool stopped = false;
};

/// The script files an input names: itself when it is a file, else every ".txt" below it.
/// Unreadable inputs are added to unreadable.
QStringList scriptFilesOf(const QStringList &inputs, QStringList &unreadable);

ScriptFolderCheckResult checkScripts(const QStringList &inputs, const ScriptFolderCheckOptions &options);

/// Why a file could not be read, in Chinese.
QString fileProblemText(FileProblem problem);

Q_DECLARE_METATYPE(ScriptFolderCheckResult)
