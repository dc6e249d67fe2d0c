/** @file BackgroundJob.cpp
 *  Runs go to a pool of the program's own, so that a run still ending after a stop holds no place
 *  a new run needs; hand-backs are queued to a receiver that lives as long as its thread. */
#include "BackgroundJob.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <mutex>

/// Shared by a job and its runs. Read and written only in the owner's thread, except receiver,
/// which never changes and never goes away, and what the mutex guards.
struct JobRun::Link {
    QObject *receiver = nullptr;
    bool jobAlive = true;
    quint64 generation = 0; ///< of the run whose hand-backs are wanted
    bool running = false;
    std::mutex telling; ///< held while a run tells now, and while the wanted run changes
    quint64 toldBy = 0; ///< the run that may tell now; 0 for none
};

namespace {

QThreadPool &jobPool()
{
    // Never deleted: runs abandoned at the end may still be returning. The program waits for them
    // before its application object goes, so that no run outlives what it uses.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // Abandoned runs end at their next look at the stop flag; until then they must not keep a
        // new run waiting.
        p->setMaxThreadCount(qMax(16, QThread::idealThreadCount() * 2));
        if (QCoreApplication::instance())
            qAddPostRoutine([] { jobPool().waitForDone(); });
        return p;
    }();
    return *pool;
}

/// A receiver in the calling thread that lives as long as the process: a hand-back posted to it
/// never meets a destroyed object, whenever it is posted.
QObject *receiverOfThisThread()
{
    static thread_local QObject *receiver = new QObject;
    return receiver;
}

} // namespace

void JobRun::post(std::function<void()> deliver, bool last) const
{
    QMetaObject::invokeMethod(
        m_link->receiver,
        [link = m_link, generation = m_generation, deliver = std::move(deliver), last] {
            if (!link->jobAlive || link->generation != generation)
                return;
            if (last)
                link->running = false;
            if (deliver)
                deliver();
        },
        Qt::QueuedConnection);
}

void JobRun::handBack(std::function<void()> deliver) const { post(std::move(deliver), false); }

void JobRun::finish(std::function<void()> deliver) const { post(std::move(deliver), true); }

void JobRun::tellNow(const std::function<void()> &tell) const
{
    const std::lock_guard<std::mutex> locked(m_link->telling);
    if (m_link->toldBy == m_generation)
        tell();
}

BackgroundJob::BackgroundJob() : m_link(std::make_shared<JobRun::Link>()) { m_link->receiver = receiverOfThisThread(); }

BackgroundJob::~BackgroundJob()
{
    abandon();
    m_link->jobAlive = false;
}

void BackgroundJob::start(std::function<void(JobRun &run)> work)
{
    abandon();
    m_run = std::shared_ptr<JobRun>(new JobRun(m_link, ++m_link->generation));
    m_link->running = true;
    {
        const std::lock_guard<std::mutex> locked(m_link->telling);
        m_link->toldBy = m_link->generation;
    }
    jobPool().start([run = m_run, work = std::move(work)] {
        work(*run);
        run->post(nullptr, true); // a run that handed nothing back ends here too
    });
}

void BackgroundJob::stop()
{
    if (m_run)
        m_run->m_stop.store(true, std::memory_order_relaxed);
}

void BackgroundJob::abandon()
{
    stop();
    m_run.reset();
    ++m_link->generation;
    m_link->running = false;
    // Waits at most for a tell in progress, never for the run.
    const std::lock_guard<std::mutex> locked(m_link->telling);
    m_link->toldBy = 0;
}

bool BackgroundJob::isRunning() const { return m_link->running; }

void BackgroundJob::waitForAll() { jobPool().waitForDone(); }
