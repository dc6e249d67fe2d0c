/** @file FileWatcher.h
 *  Watches files by the bytes of their names (see FileName.h). The toolkit's own watcher reads a
 *  name as UTF-8 and cannot watch a file named in GBK bytes from a Windows archive; this one
 *  watches every file by the name it was given. */
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QFileSystemWatcher;

class FileWatcher : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileWatcher)

public:
    explicit FileWatcher(QObject *parent = nullptr);
    ~FileWatcher() override;

    /// Watches the file path names now; false when it does not exist or cannot be watched.
    bool addPath(const QString &path);
    bool removePath(const QString &path);
    /// The paths watched. A file that was deleted, or moved or renamed away, has left the list
    /// (its name may now name another file, which is watched only when added again).
    QStringList files() const;

signals:
    /// The file was written, changed its attributes, or was deleted or moved away.
    void fileChanged(const QString &path);

private:
#ifdef Q_OS_LINUX
    void readEvents();
    void forget(int watch);

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QStringList> m_pathsOfWatch; ///< two names of one file share one watch
    QHash<QString, int> m_watchOfPath;
#else
    QFileSystemWatcher *m_watcher;
#endif
};
