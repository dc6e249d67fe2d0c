/** @file BackgroundJob.h
 *  Work off the window's thread, one run at a time as its owner sees it. Starting a run asks the
 *  one before to stop and drops whatever that one still hands back: the owner's thread never waits
 *  for a run to end, and never receives an out-of-date result. */
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

/// What a run of a job sees from its worker thread.
class JobRun
{
public:
    /// Whether the owner asked the run to stop (a stop, a new start, the job gone).
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    /// The same, for code that looks at a flag itself.
    const std::atomic<bool> &stopFlag() const { return m_stop; }
    /// Runs deliver in the owner's thread, in the order handed back, unless the job is gone or
    /// started another run since (or abandoned this one).
    void handBack(std::function<void()> deliver) const;
    /// The run's last hand-back: the job no longer counts as running when deliver runs, so that
    /// deliver may start the next run.
    void finish(std::function<void()> deliver) const;
    /// Runs tell in this worker thread now, unless the job is gone or this run is no longer
    /// wanted; the job does not go while tell runs. For a signal that a direct connection must see
    /// at once (a progress that the receiver may answer with a stop before the next piece).
    void tellNow(const std::function<void()> &tell) const;

private:
    friend class BackgroundJob;
    struct Link;
    JobRun(std::shared_ptr<Link> link, quint64 generation) : m_link(std::move(link)), m_generation(generation) {}
    void post(std::function<void()> deliver, bool last) const;

    std::atomic<bool> m_stop{false};
    std::shared_ptr<Link> m_link;
    quint64 m_generation;
};

class BackgroundJob
{
public:
    BackgroundJob();
    /// The running run is asked to stop and its hand-backs dropped; nothing waits for it.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    /// Runs work on a worker thread. A run still going is asked to stop and what it hands back
    /// from now on is dropped; this does not wait for it.
    void start(std::function<void(JobRun &run)> work);
    /// Asks the running run to stop; what it hands back still comes (what it found so far).
    void stop();
    /// Asks the running run to stop and drops what it hands back; the job is idle at once.
    void abandon();
    /// From start until the run's last hand-back has come, or its work returned.
    bool isRunning() const;

    /// Waits until every run of every job has returned (tests; the end of the program).
    static void waitForAll();

private:
    std::shared_ptr<JobRun::Link> m_link;
    std::shared_ptr<JobRun> m_run;
};
