/** @file FindInFilesJob.h
 *  Searching the files of a folder off the user-interface thread. Results arrive as signals, one
 *  per file with hits, in the thread of the job's owner. */
#pragma once

#include "platform/BackgroundJob.h"
#include "TextSearch.h"

#include <QObject>
#include <QStringList>

#include <memory>

struct FindInFilesQuery {
    QString text;
    QString folder;
    QStringList patterns{QStringLiteral("*.txt")};
    bool subfolders = true;
    TextSearchOptions options;
};

struct FileHits {
    QString path;
    qsizetype count = 0;   ///< every hit in the file
    QVector<TextHit> hits; ///< the first FindInFilesJob::HitsKeptPerFile of them
};

struct FindInFilesSummary {
    int filesSearched = 0;
    int filesWithHits = 0;
    qsizetype hits = 0;
    int skippedBinary = 0; ///< a zero byte in the first 8 KB
    int skippedLarge = 0;  ///< over the size limit
    int unreadable = 0;
    int unreadableFolders = 0; ///< folders whose entries could not be listed
    bool stopped = false;
};

class FindInFilesJob : public QObject
{
    Q_OBJECT

public:
    static constexpr int HitsKeptPerFile = 1000;
    static constexpr qint64 LargestFile = qint64(512) << 20;
    static constexpr qint64 BinaryProbe = 8192;
    /// progress() counts this many units a file (fewer when there are very many files).
    static constexpr qint64 ProgressUnitsPerFile = 1000;

    explicit FindInFilesJob(QObject *parent = nullptr);
    ~FindInFilesJob() override;
    FindInFilesJob(const FindInFilesJob &) = delete;
    FindInFilesJob &operator=(const FindInFilesJob &) = delete;

    /// Starts a search; false (and nothing runs) when the search text is not valid. A search
    /// still running is stopped and nothing more comes from it.
    bool start(const FindInFilesQuery &query, QString *error = nullptr);
    /// Asks the search to stop; finished() still comes.
    void stop();
    bool isRunning() const { return m_job.isRunning(); }

    /// The files a query covers, in name order: the patterns ("*.txt;*.ini") match names in any
    /// letter case; links to folders are not followed. Names keep their bytes (see FileName.h).
    /// unreadableFolders (when given) counts the folders that could not be listed.
    static QStringList filesOf(const FindInFilesQuery &query, int *unreadableFolders = nullptr);

signals:
    void fileSearched(const FileHits &result);
    /// Units of the search done of all; a file counts ProgressUnitsPerFile units at most. Emitted
    /// in the searching threads: a direct connection may stop the search before the next piece.
    void progress(int done, int total);
    void finished(const FindInFilesSummary &summary);

private:
    static void run(FindInFilesJob *self, const FindInFilesQuery &query, const TextSearch &search, const JobRun &job);

    BackgroundJob m_job;
};

Q_DECLARE_METATYPE(FileHits)
Q_DECLARE_METATYPE(FindInFilesSummary)
