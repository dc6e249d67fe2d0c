/** @file FileWatcher.cpp
 *  Linux: inotify, given each name's own bytes. Elsewhere names are not bytes, and the toolkit's
 *  watcher does the job. */
#include "FileWatcher.h"

#include "FileName.h"

#ifdef Q_OS_LINUX

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr uint32_t WatchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
/// After these the watch no longer follows the name.
constexpr uint32_t WatchGone = IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;
} // namespace

// Opened nonblocking and close-on-exec; when inotify cannot be had, m_fd stays negative, no
// notifier is made and addPath then refuses every path.
FileWatcher::FileWatcher(QObject *parent) : QObject(parent), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileWatcher::readEvents);
}

FileWatcher::~FileWatcher()
{
    // The notifier goes before the descriptor it listens on is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileWatcher::addPath(const QString &path)
{
    // A path already watched is refused, so each path appears at most once across the lists of
    // m_pathsOfWatch.
    if (m_fd < 0 || path.isEmpty() || m_watchOfPath.contains(path))
        return false;
    // IN_MASK_ADD: another name of the same file already has this watch, with the same events.
    const int watch = ::inotify_add_watch(m_fd, FileNameBytes(path).constData(), WatchedEvents | IN_MASK_ADD);
    if (watch < 0)
        return false;
    m_watchOfPath.insert(path, watch);
    // inotify hands back the same watch number for a second name of one file, so both names gather
    // in one list under that number.
    m_pathsOfWatch[watch].append(path);
    return true;
}

bool FileWatcher::removePath(const QString &path)
{
    const auto found = m_watchOfPath.constFind(path);
    if (found == m_watchOfPath.cend())
        return false;
    const int watch = found.value();
    m_watchOfPath.erase(found);
    QStringList &paths = m_pathsOfWatch[watch];
    paths.removeAll(path);
    // The kernel watch is dropped only with its last name: removing one of two hard links leaves
    // the other watched.
    if (paths.isEmpty()) {
        m_pathsOfWatch.remove(watch);
        ::inotify_rm_watch(m_fd, watch);
    }
    return true;
}

QStringList FileWatcher::files() const { return m_watchOfPath.keys(); }

// Drops the watch's list and each of its paths from m_watchOfPath, so files() stops listing them
// and addPath can take them again.
void FileWatcher::forget(int watch)
{
    for (const QString &path : m_pathsOfWatch.take(watch))
        m_watchOfPath.remove(path);
}

void FileWatcher::readEvents()
{
    // Room for sixteen records, each with the longest name; the alignment lets any record start be
    // read as an inotify_event.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    QStringList changed;
    for (;;) {
        // Reads until the nonblocking descriptor is drained (a failing read other than EINTR, or
        // zero), so one activation takes every queued event.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is the fixed header followed by len bytes of name, so the next record
            // starts right after them.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // A copy, since forget below may take away the list this walk uses.
            const QStringList paths = m_pathsOfWatch.value(event->wd);
            // Each path is reported once per call, however many events it had, in the order first
            // seen.
            for (const QString &path : paths)
                if (!changed.contains(path))
                    changed << path;
            // After a move or delete the watch follows the old inode, not the name, so it is
            // removed and its paths forgotten; with IN_IGNORED the kernel has removed it already.
            if (event->mask & WatchGone) {
                if (!(event->mask & IN_IGNORED))
                    ::inotify_rm_watch(m_fd, event->wd);
                forget(event->wd);
            }
        }
    }
    // Signals go out only after all reading, so a slot that adds or removes paths does not change
    // the hashes while records are walked.
    for (const QString &path : std::as_const(changed))
        emit fileChanged(path);
}

#else

#include <QFileInfo>
#include <QFileSystemWatcher>

FileWatcher::FileWatcher(QObject *parent) : QObject(parent), m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatcher::fileChanged);
}

FileWatcher::~FileWatcher() = default;

// Here every call goes straight to the toolkit's watcher, whose fileChanged is passed on as this
// object's own signal.
bool FileWatcher::addPath(const QString &path) { return m_watcher->addPath(path); }
bool FileWatcher::removePath(const QString &path) { return m_watcher->removePath(path); }
QStringList FileWatcher::files() const { return m_watcher->files(); }

#endif
