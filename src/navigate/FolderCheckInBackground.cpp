/** @file FolderCheckInBackground.cpp */
#include "FolderCheckInBackground.h"

#include "platform/FreeMemory.h"

FolderCheckInBackground::FolderCheckInBackground(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ScriptFolderCheckResult>();
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_progress && m_job.isRunning())
            emit progress(m_progress->done, m_progress->total);
    });
}

FolderCheckInBackground::~FolderCheckInBackground() = default;

void FolderCheckInBackground::start(const QString &folder)
{
    auto counted = std::make_shared<Progress>();
    m_progress = counted;
    m_job.start([this, counted, folder](JobRun &run) {
        ScriptFolderCheckOptions options;
        options.hints = true;
        options.reading.threads = 2;
        options.reading.stop = &run.stopFlag();
        options.reading.progress = [&counted](int done, int total) {
            counted->done = done;
            counted->total = total;
        };
        ScriptFolderCheckResult result = checkScripts({folder}, options);
        // Handed over whole: what this thread kept would outlive the pane's list.
        run.finish([this, result = std::move(result)] {
            m_poll.stop();
            emit finished(result);
        });
        // The reading of every file is freed by now: a folder of tens of thousands of scripts
        // would otherwise leave the process holding gigabytes.
        ReturnFreeMemoryToSystem();
    });
    m_poll.start();
}

void FolderCheckInBackground::stop()
{
    m_job.stop(); // the check ends soon with what it found so far
}
