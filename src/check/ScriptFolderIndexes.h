/** @file ScriptFolderIndexes.h
 *  The call index of each script folder an open document sits in, built once off the interface
 *  thread and shared by the documents' checks. Asking is thread-safe; until an index is ready the
 *  answer is none, and ready() tells when it is. */
#pragma once

#include "ScriptCallIndex.h"

#include <QMutex>
#include <QObject>
#include <QSet>

#include <memory>

class ScriptFolderIndexes : public QObject
{
    Q_OBJECT

public:
    static ScriptFolderIndexes &instance();

    /// The index of a script folder's callers, or none while it is being built (then its build
    /// starts). A stale index is answered while its replacement is built.
    std::shared_ptr<const ScriptCallIndex> index(const QString &scriptFolder);
    /// The files of the folder changed (a script was saved): the index is built again.
    void refresh(const QString &scriptFolder);

signals:
    /// An index was built (on the interface thread).
    void ready(const QString &scriptFolder);

private:
    void build(const QString &scriptFolder);

    QMutex m_lock;
    QHash<QString, std::shared_ptr<const ScriptCallIndex>> m_indexes;
    QSet<QString> m_building;
};
