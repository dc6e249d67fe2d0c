/** @file FolderCheckInBackground.h
 *  The check of a whole folder of scripts on a pool thread, with its progress and a stop. */
#pragma once

#include "platform/BackgroundJob.h"
#include "check/ScriptFolderCheck.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class FolderCheckInBackground : public QObject
{
    Q_OBJECT

public:
    explicit FolderCheckInBackground(QObject *parent = nullptr);
    ~FolderCheckInBackground() override;

    /// Starts checking the folder (hints included), stopping a check that runs.
    void start(const QString &folder);
    /// Stops the check; finished() follows at once with what was found so far (nothing while the
    /// files are still read: a file's findings need every caller read).
    void stop();
    bool isRunning() const { return m_job.isRunning(); }

signals:
    /// Files read so far of all to read.
    void progress(int done, int total);
    void finished(const ScriptFolderCheckResult &result);

private:
    /// Files read so far, counted by the reading threads and shown every so often.
    struct Progress {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
    };
    BackgroundJob m_job;
    std::shared_ptr<Progress> m_progress;
    QTimer m_poll;
};
