/** @file FolderCheckJob.cpp */
#include "FolderCheckJob.h"

#include "FreeMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

FolderCheckJob::FolderCheckJob(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ScriptFolderCheckResult>();
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_state)
            emit progress(m_state->done, m_state->total);
    });
}

FolderCheckJob::~FolderCheckJob()
{
    if (m_state)
        m_state->stop = true;
}

void FolderCheckJob::start(const QString &folder)
{
    if (m_state)
        m_state->stop = true; // its result is dropped: m_state no longer names it
    auto state = std::make_shared<State>();
    m_state = state;
    QPointer<FolderCheckJob> self(this);
    QThreadPool::globalInstance()->start([self, state, folder] {
        ScriptFolderCheckOptions options;
        options.hints = true;
        options.reading.threads = 2;
        options.reading.stop = &state->stop;
        options.reading.progress = [&state](int done, int total) {
            state->done = done;
            state->total = total;
        };
        ScriptFolderCheckResult result = checkScripts({folder}, options);
        // Handed over whole: what this thread kept would outlive the pane's list.
        QMetaObject::invokeMethod(
            qApp, [self, state, result = std::move(result)] {
                if (self && self->m_state == state) {
                    self->m_state.reset();
                    self->m_poll.stop();
                    emit self->finished(result);
                }
            },
            Qt::QueuedConnection);
        // The reading of every file is freed by now: a folder of tens of thousands of scripts
        // would otherwise leave the process holding gigabytes.
        ReturnFreeMemoryToSystem();
    });
    m_poll.start();
}

void FolderCheckJob::stop()
{
    if (!m_state)
        return;
    m_state->stop = true; // the check ends soon with what it found so far
}
