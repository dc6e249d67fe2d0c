/** @file ScriptFolderIndexes.cpp */
#include "ScriptFolderIndexes.h"

#include <QCoreApplication>
#include <QThreadPool>

ScriptFolderIndexes &ScriptFolderIndexes::instance()
{
    static ScriptFolderIndexes *indexes = new ScriptFolderIndexes; // lives as long as the process
    return *indexes;
}

std::shared_ptr<const ScriptCallIndex> ScriptFolderIndexes::index(const QString &scriptFolder)
{
    QMutexLocker locked(&m_lock);
    const auto it = m_indexes.constFind(scriptFolder);
    if (it != m_indexes.cend())
        return it.value();
    // The lock is let go first because build() takes the same lock itself, and QMutex is not
    // recursive.
    locked.unlock();
    build(scriptFolder);
    return nullptr;
}

void ScriptFolderIndexes::refresh(const QString &scriptFolder)
{
    if (!scriptFolder.isEmpty())
        build(scriptFolder);
}

void ScriptFolderIndexes::build(const QString &scriptFolder)
{
    {
        QMutexLocker locked(&m_lock);
        // A folder already being built gets no second build, so a refresh that arrives during a
        // build is dropped and that build's result stands.
        if (m_building.contains(scriptFolder))
            return;
        m_building.insert(scriptFolder);
    }
    QThreadPool::globalInstance()->start([this, scriptFolder] {
        auto index = std::make_shared<ScriptCallIndex>();
        ScriptCallIndex::Options options;
        options.threads = 1; // a pool thread; the document's own check takes the other
        index->read(ScriptCallIndex::callerScripts(scriptFolder), options);
        {
            QMutexLocker locked(&m_lock);
            // The new index replaces any older one in the map, and a check still holding the older
            // shared pointer keeps it alive until it lets go.
            m_indexes.insert(scriptFolder, index);
            m_building.remove(scriptFolder);
        }
        // The call is queued to this object, so ready() is emitted on the thread this object lives
        // in rather than on the pool thread.
        QMetaObject::invokeMethod(
            this, [this, scriptFolder] { emit ready(scriptFolder); }, Qt::QueuedConnection);
    });
}
