/** @file ScriptFolderCheck.cpp */
#include "ScriptFolderCheck.h"

#include "platform/FileName.h"
#include "platform/FolderListing.h"
#include "script/LabelReferences.h"
#include "platform/ParallelWork.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <mutex>
#include <utility>

QString fileProblemText(FileProblem problem)
{
    switch (problem) {
    case FileProblem::Missing: return QStringLiteral("文件不存在");
    case FileProblem::NotRegular: return QStringLiteral("不是普通文件");
    case FileProblem::NoPermission: return QStringLiteral("没有读取权限");
    case FileProblem::TooLarge:
    case FileProblem::OutOfMemory: return QStringLiteral("文件太大");
    case FileProblem::NameLost: return QStringLiteral("文件名无法识别");
    default: break;
    }
    return QStringLiteral("读取失败");
}

QString ScriptCheckGap::lead() const { return limit ? QStringLiteral("未检查完") : QStringLiteral("无法读取"); }

QString ScriptCheckGap::text() const
{
    return QStringLiteral("%1 %2: %3").arg(lead(), FileNameForDisplay(path), reason);
}

QStringList scriptFilesOf(const QStringList &inputs, QVector<ScriptCheckGap> &gaps)
{
    QStringList files;
    for (const QString &input : inputs) {
        if (!IsFolder(input)) {
            files << input; // a file named is checked whatever its name; reading tells what is wrong
            continue;
        }
        const ScriptFolder::Walk walk = ScriptFolder(input).scriptsToCheck();
        for (const ScriptFolder::File &file : walk.files)
            files << file.path;
        for (const auto &folder : walk.unreadable)
            gaps.append({folder.first, fileProblemText(folder.second)});
        if (walk.fileLimitReached)
            gaps.append({input, QStringLiteral("脚本文件超过 %1 个, 其余的没有检查").arg(ScriptFolder::FileLimit), true});
        if (walk.depthLimitReached)
            gaps.append({input, QStringLiteral("文件夹超过 %1 层, 更深的没有检查").arg(ScriptFolder::DepthLimit), true});
    }
    return files;
}

ScriptFolderCheckResult checkScripts(const QStringList &inputs, const ScriptFolderCheckOptions &options)
{
    ScriptFolderCheckResult result;
    const QStringList files = scriptFilesOf(inputs, result.gaps);

    // The files checked first (their progress is what a person waits for), then the callers of
    // their script folders.
    QStringList toRead = files;
    QSet<QString> scriptFolders;
    QHash<QString, QString> scriptFolderOfDir; // a folder's scripts share their script folder
    for (const QString &file : files) {
        const QString dir = QFileInfo(file).absolutePath();
        auto known = scriptFolderOfDir.constFind(dir);
        if (known == scriptFolderOfDir.cend())
            known = scriptFolderOfDir.insert(dir, ScriptFolder::of(file));
        const QString &folder = known.value();
        if (!folder.isEmpty() && !scriptFolders.contains(folder)) {
            scriptFolders.insert(folder);
            toRead += ScriptCallIndex::callerScripts(folder);
        }
    }
    ScriptCallIndex index;
    index.read(toRead, options.reading);
    result.stopped = options.reading.stop && options.reading.stop->load();
    if (result.stopped) {
        // Findings need every caller read: a stop while reading ends the check without any.
        index.release(options.reading.threads);
        return result;
    }

    // Each file once, in the order of the inputs; their findings are made on the reading threads.
    struct Checked {
        QString file;
        const ScriptFileCheck *check = nullptr;
        ScriptFindings findings;
    };
    QVector<Checked> checked;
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
                result.gaps.append({file, fileProblemText(problem)});
            }
            continue;
        }
        checked.append({file, check, {}});
    }
    // Each file's findings join the result as soon as those of the files before it have: their
    // memory is then used again for the next files' instead of the result taking fresh memory.
    Checked *const items = checked.data(); // detached once, here, not in each thread
    const int count = int(checked.size());
    std::vector<char> done(size_t(count), 0);
    int joined = 0;
    std::mutex joining;
    // Once stopped, no further file starts: what was found so far is the result.
    ForEachInParallel(
        options.reading.threads, count,
        [&](int i) {
            Checked &one = items[i];
            QSet<QString> usedLabels;
            one.findings = one.check->findings(index.context(one.file, options.hints ? &usedLabels : nullptr));
            // As the input named it.
            if (one.check->path() != one.file) {
                for (ScriptFinding &finding : one.findings) {
                    finding.path = one.file;
                    if (finding.relatedPath == one.check->path())
                        finding.relatedPath = one.file;
                }
            }
            std::lock_guard<std::mutex> locked(joining);
            done[size_t(i)] = 1;
            for (; joined < count && done[size_t(joined)]; ++joined)
                result.findings.append(std::exchange(items[joined].findings, {}));
        },
        options.reading.stop);
    result.stopped = options.reading.stop && options.reading.stop->load();
    result.filesChecked = result.stopped ? joined : count;
    index.release(options.reading.threads);
    return result;
}
