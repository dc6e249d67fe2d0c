/** @file FindInFilesJob.cpp
 *  A controller thread lists the files, then workers (one per core) take files from a shared
 *  counter, read each whole and search it. */
#include "FindInFilesJob.h"

#include "platform/FileName.h"
#include "platform/FolderListing.h"
#include "platform/ParallelWork.h"
#include "platform/RegularFile.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>

namespace {

enum class ReadOutcome { Read, Binary, Large, Unreadable, Stopped };

/// Bytes read at a time: a stop is seen, and progress shown, within a piece of a large file.
constexpr qsizetype ReadPiece = qsizetype(8) << 20;

/// Reads a regular file whole, a piece at a time, telling the share of the file read after each
/// piece; FIFOs and devices count as unreadable (a read could block).
ReadOutcome readFile(const QString &path, QByteArray &bytes, const std::atomic<bool> &stop,
                     const std::function<void(qint64 read, qint64 size)> &onPiece)
{
    FileReading how;
    how.largest = FindInFilesJob::LargestFile;
    how.piece = ReadPiece;
    how.stop = &stop;
    how.onPiece = onPiece;
    switch (ReadRegularFileInto(path, bytes, how)) {
    case FileProblem::None: break;
    case FileProblem::TooLarge: return ReadOutcome::Large;
    default: return ReadOutcome::Unreadable;
    }
    if (stop.load(std::memory_order_relaxed))
        return ReadOutcome::Stopped;
    if (std::memchr(bytes.constData(), 0, size_t(qMin<qsizetype>(bytes.size(), FindInFilesJob::BinaryProbe))))
        return ReadOutcome::Binary;
    return ReadOutcome::Read;
}

} // namespace

FindInFilesJob::FindInFilesJob(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<FileHits>();
    qRegisterMetaType<FindInFilesSummary>();
}

FindInFilesJob::~FindInFilesJob() = default;

QStringList FindInFilesJob::filesOf(const FindInFilesQuery &query, int *unreadableFolders)
{
    QVector<QRegularExpression> patterns;
    for (const QString &p : query.patterns)
        for (const QString &piece : p.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
            patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(piece),
                                               QRegularExpression::CaseInsensitiveOption));
    const auto matches = [&patterns](const QString &name) {
        if (patterns.isEmpty())
            return true;
        return std::any_of(patterns.cbegin(), patterns.cend(),
                           [&name](const QRegularExpression &p) { return p.match(name).hasMatch(); });
    };
    // Listed by the names' bytes, as the file browser lists them: a name that is not UTF-8 (a
    // GBK name from a Windows archive) still reaches its file.
    QStringList files;
    int unreadable = 0;
    QStringList folders{query.folder};
    while (!folders.isEmpty()) {
        QString folder = folders.takeLast();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const bool listed = ForEachFolderEntry(folder, false, [&](const FolderEntry &entry) {
            const QString path = folder + entry.name;
            if (entry.isDir) {
                if (query.subfolders && !entry.isLink)
                    folders.append(path);
            } else if (matches(entry.displayName)) {
                // Matched as the name shows (a pattern is what a person sees); the escapes of a
                // name that is not UTF-8 would make no valid text to match against.
                files.append(path);
            }
            return true;
        });
        if (!listed)
            ++unreadable;
    }
    if (unreadableFolders)
        *unreadableFolders = unreadable;
    std::sort(files.begin(), files.end());
    return files;
}

bool FindInFilesJob::start(const FindInFilesQuery &query, QString *error)
{
    auto search = std::make_shared<const TextSearch>(query.text, query.options);
    if (!search->isValid()) {
        if (error)
            *error = search->errorString();
        return false;
    }
    m_job.start([this, query, search](JobRun &job) { run(this, query, *search, job); });
    return true;
}

void FindInFilesJob::stop() { m_job.stop(); }

// Runs in a worker thread, possibly after the job has gone: it reaches self only through the run
// (tellNow, handBack, finish), which drop what a gone or restarted job no longer wants.
void FindInFilesJob::run(FindInFilesJob *self, const FindInFilesQuery &query, const TextSearch &search, const JobRun &job)
{
    FindInFilesSummary summary;
    const QStringList files = filesOf(query, &summary.unreadableFolders);
    std::mutex summaryLock;
    const std::atomic<bool> &stop = job.stopFlag();

    // Progress counts each file as units, a large file's share as its pieces are read, so that the
    // bar moves during one large file too.
    const qint64 unitsPerFile =
        qBound<qint64>(1, std::numeric_limits<int>::max() / (files.size() + 1), ProgressUnitsPerFile);
    const int totalUnits = int(unitsPerFile * files.size());
    std::atomic<qint64> doneUnits{0};
    std::atomic<int> finishedFiles{0};
    const auto tellProgress = [self, &job, totalUnits](qint64 units) {
        job.tellNow([self, units, totalUnits] { emit self->progress(int(units), totalUnits); });
    };
    tellProgress(0);

    const auto searchFile = [&, bytes = QByteArray()](int i) mutable {
        FileHits result;
        result.path = files.at(i);
        qint64 counted = 0; // units of this file already counted
        const ReadOutcome outcome = readFile(result.path, bytes, stop, [&](qint64 read, qint64 size) {
            const qint64 units = unitsPerFile * read / qMax<qint64>(1, size);
            tellProgress(doneUnits += units - counted);
            counted = units;
        });
        if (outcome == ReadOutcome::Stopped)
            return;
        if (outcome == ReadOutcome::Read)
            result.hits = search.find(bytes, HitsKeptPerFile, &result.count, &stop);
        {
            const std::lock_guard<std::mutex> lock(summaryLock);
            switch (outcome) {
            case ReadOutcome::Read: ++summary.filesSearched; break;
            case ReadOutcome::Binary: ++summary.skippedBinary; break;
            case ReadOutcome::Large: ++summary.skippedLarge; break;
            case ReadOutcome::Unreadable: ++summary.unreadable; break;
            case ReadOutcome::Stopped: break;
            }
            if (result.count > 0) {
                ++summary.filesWithHits;
                summary.hits += result.count;
            }
        }
        if (result.count > 0)
            job.handBack([self, result] { emit self->fileSearched(result); });
        const qint64 units = (doneUnits += unitsPerFile - counted);
        if (++finishedFiles % 16 == 0 || counted > 0 || finishedFiles == files.size())
            tellProgress(units);
    };
    // A thread's read buffer goes with its share of the files: a large file's memory goes back
    // when the search ends, not when the program does.
    const int workers = int(std::max(1u, std::min(std::thread::hardware_concurrency(), 8u)));
    ForEachInParallel(workers, int(files.size()), searchFile, &stop);

    summary.stopped = stop.load();
    // After every file's result, in the owner's thread.
    job.finish([self, summary] { emit self->finished(summary); });
}
