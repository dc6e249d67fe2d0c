/** @file TestFiles.h
 *  Small file helpers shared by the tests: whole-file reads and writes, copies of fixture trees,
 *  and a file size limit that makes a write fail part way (as root, permissions cannot make it fail). */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <ftw.h>
#include <sys/resource.h>

namespace TestFiles {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// Copies every file below from to the same place below to; false when one could not be copied.
inline bool copyTree(const QString &from, const QString &to)
{
    bool copied = true;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        copied = QFile::copy(file, target) && copied;
    }
    return copied;
}

/// Removes a folder and everything below it by the names' bytes.
inline bool removeTree(const QByteArray &folder)
{
    const auto removeOne = [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); };
    return ::nftw(folder.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

/// A temporary folder removed by its names' bytes: QTemporaryDir reads names as UTF-8 and leaves
/// behind a folder that holds a name in GBK bytes.
class TemporaryFolder : public QTemporaryDir
{
public:
    ~TemporaryFolder() { removeTree(QFile::encodeName(path())); }
};

/// Lowers the largest file this process may write while it lives; SIGXFSZ is ignored so that the
/// write reports a short count instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace TestFiles
