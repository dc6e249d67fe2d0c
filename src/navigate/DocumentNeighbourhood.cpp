/** @file DocumentNeighbourhood.cpp */
#include "DocumentNeighbourhood.h"

#include "script/ScriptFolder.h"
#include "check/ScriptFolderIndexes.h"

DocumentNeighbourhood::DocumentNeighbourhood(std::function<ScriptTexts()> texts) : m_texts(std::move(texts)) {}

DocumentNeighbourhood::~DocumentNeighbourhood() = default;

ScriptFileCache &DocumentNeighbourhood::files() const
{
    // Built on first use, so the texts callback is asked then and only once. A missing callback
    // gives empty texts. Later edits to open documents do not reach this cache.
    if (!m_files)
        m_files = std::make_unique<ScriptFileCache>(m_texts ? m_texts() : ScriptTexts(), indexCallers());
    return *m_files;
}

LabelFile DocumentNeighbourhood::calledFile(const LabelFile &from, const ScriptCall &call) const
{
    return files().calledFile(from, call);
}

QVector<LabelFile> DocumentNeighbourhood::callersOf(const LabelFile &file) const
{
    // Most files have no callers: the open documents' texts are not copied for them.
    if (!m_files && indexCallers()(file.path).isEmpty())
        return {};
    // Once the cache exists, every file goes through it, even one the index gives no callers.
    return files().callersOf(file);
}

ScriptFileCache::CallerPaths DocumentNeighbourhood::indexCallers()
{
    return [](const QString &path) {
        // A file outside any script folder has no callers. A null index, while the folder's index
        // is still being built, also gives none.
        const QString root = ScriptFolder::of(path);
        const std::shared_ptr<const ScriptCallIndex> index =
            root.isEmpty() ? nullptr : ScriptFolderIndexes::instance().index(root);
        return index ? index->callerPaths(path) : QStringList();
    };
}

bool DocumentNeighbourhood::callersKnown(const QString &path)
{
    const QString root = ScriptFolder::of(path);
    // With no script folder there is nothing to wait for, so the callers count as known.
    return root.isEmpty() || ScriptFolderIndexes::instance().index(root) != nullptr;
}

LabelFile DocumentNeighbourhood::documentFile(const QString &path, const ScriptLabelTable &table,
                                              const QVector<ScriptCall> &calls)
{
    // The identity is taken only for a non-empty path. The table and the calls are kept by
    // address, so they must outlive the returned LabelFile.
    return {path, path.isEmpty() ? QString() : ScriptTexts::identity(path), &table, &calls};
}
