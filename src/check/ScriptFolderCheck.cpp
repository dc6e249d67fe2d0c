/** @file ScriptFolderCheck.cpp */
#include "ScriptFolderCheck.h"

#include "FolderListing.h"
#include "LabelReferences.h"

#include <QFileInfo>
#include <QSet>

QString fileProblemText(FileProblem problem)
{
    switch (problem) {
    case FileProblem::Missing:
        return QStringLiteral("文件不存在");
    case FileProblem::NotRegular:
        return QStringLiteral("不是普通文件");
    case FileProblem::NoPermission:
        return QStringLiteral("没有读取权限");
    case FileProblem::TooLarge:
    case FileProblem::OutOfMemory:
        return QStringLiteral("文件太大");
    case FileProblem::NameLost:
        return QStringLiteral("文件名无法识别");
    default:
        break;
    }
    return QStringLiteral("读取失败");
}

QStringList scriptFilesOf(const QStringList &inputs, QStringList &unreadable)
{
    QStringList files;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (IsFolder(input)) {
            if (!info.isReadable() || !info.isExecutable()) {
                unreadable << QStringLiteral("%1: %2").arg(input, fileProblemText(FileProblem::NoPermission));
                continue;
            }
            for (const ScriptFolder::File &file : ScriptFolder(input).files())
                if (ScriptCallIndex::isScriptName(file.path))
                    files << file.path;
        } else {
            files << input; // a file named is checked whatever its name; reading tells what is wrong
        }
    }
    return files;
}

ScriptFolderCheckResult checkScripts(const QStringList &inputs, const ScriptFolderCheckOptions &options)
{
    ScriptFolderCheckResult result;
    const QStringList files = scriptFilesOf(inputs, result.unreadable);

    // The files checked first (their progress is what a person waits for), then the callers of
    // their script folders.
    QStringList toRead = files;
    QSet<QString> scriptFolders;
    for (const QString &file : files) {
        const QString folder = ScriptFolder::of(file);
        if (!folder.isEmpty() && !scriptFolders.contains(folder)) {
            scriptFolders.insert(folder);
            toRead += ScriptCallIndex::callerScripts(folder);
        }
    }
    ScriptCallIndex index;
    index.read(toRead, options.reading);
    result.stopped = options.reading.stop && options.reading.stop->load();

    QSet<QString> seen;
    for (const QString &file : files) {
        const QString identity = ScriptTexts::identity(file);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        const ScriptFileCheck *check = index.check(file);
        if (!check) {
            if (!result.stopped) {
                FileProblem problem = FileProblem::ReadFailed;
                for (const auto &p : index.unreadable())
                    if (ScriptTexts::identity(p.first) == identity)
                        problem = p.second;
                result.unreadable << QStringLiteral("%1: %2").arg(file, fileProblemText(problem));
            }
            continue;
        }
        ++result.filesChecked;
        QSet<QString> usedLabels;
        ScriptFindings findings = check->findings(index.context(file, options.hints ? &usedLabels : nullptr));
        for (ScriptFinding &finding : findings) {
            // As the input named it.
            finding.path = file;
            if (finding.relatedPath == check->path())
                finding.relatedPath = file;
        }
        result.findings += findings;
    }
    return result;
}
