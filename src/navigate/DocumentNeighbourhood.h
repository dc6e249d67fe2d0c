/** @file DocumentNeighbourhood.h
 *  The files around an open document, for the label resolution: the files its "#CALL"s name and
 *  the files that call it, read when first asked for (open documents from their editors, the rest
 *  from the disk), the callers taken from the index of the script folder. Jumps, the references,
 *  renaming, completion and the map ask through it, as the check asks the index itself. */
#pragma once

#include "script/ScriptFileCache.h"

#include <functional>
#include <memory>

class DocumentNeighbourhood : public LabelNeighbourhood
{
public:
    /// texts gives the open documents' texts; it is asked once, when a file is first wanted.
    explicit DocumentNeighbourhood(std::function<ScriptTexts()> texts);
    ~DocumentNeighbourhood() override;

    LabelFile calledFile(const LabelFile &from, const ScriptCall &call) const override;
    QVector<LabelFile> callersOf(const LabelFile &file) const override;
    /// The files read so far, and the rest when asked.
    ScriptFileCache &files() const;

    /// The callers of a file by the index of its script folder; none while the index is built
    /// (the build then starts).
    static ScriptFileCache::CallerPaths indexCallers();
    /// Whether the callers of the file are known: its script folder's index is ready, or it has
    /// no script folder.
    static bool callersKnown(const QString &path);
    /// What the resolution knows of an open document from its reading.
    static LabelFile documentFile(const QString &path, const ScriptLabelTable &table, const QVector<ScriptCall> &calls);

private:
    std::function<ScriptTexts()> m_texts;
    mutable std::unique_ptr<ScriptFileCache> m_files;
};
