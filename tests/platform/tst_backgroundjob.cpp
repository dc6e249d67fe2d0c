/** @file tst_backgroundjob.cpp
 *  Work off the window's thread: a new start never waits for the run before it and never receives
 *  its results, a stop still hands back what was found, a job that is gone receives nothing; and
 *  the fork-join loop gives every item to exactly one thread. */
#include "platform/BackgroundJob.h"
#include "platform/ParallelWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

/// Holds a run until released, deaf to its stop (or until a long time passed, so that a broken
/// test ends).
struct Gate {
    std::atomic<bool> open{false};
    void wait() const
    {
        QDeadlineTimer limit(20000);
        while (!open && !limit.hasExpired())
            QThread::msleep(1);
    }
};

/// Delivers every hand-back posted so far, after every run has returned.
void deliverEverything()
{
    BackgroundJob::waitForAll();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class tst_BackgroundJob : public QObject
{
    Q_OBJECT

private slots:
    void aNewStartNeitherWaitsForTheOldRunNorTakesItsResults()
    {
        BackgroundJob job;
        Gate gate;
        std::atomic<bool> oldEnded{false};
        std::atomic<bool> oldToldAfterRestart{false};
        QStringList delivered;
        job.start([&](JobRun &run) {
            run.handBack([&] { delivered << "old, before"; });
            gate.wait(); // deaf to its stop: a run that takes its time to notice
            run.tellNow([&] { oldToldAfterRestart = true; });
            run.handBack([&] { delivered << "old, after"; });
            run.finish([&] { delivered << "old, end"; });
            oldEnded = true;
        });
        QTRY_VERIFY(delivered.contains("old, before"));

        job.start([&](JobRun &run) { run.finish([&] { delivered << "new, end"; }); });
        QVERIFY(!oldEnded); // started without waiting for the old run
        QVERIFY(job.isRunning());
        gate.open = true;
        deliverEverything();
        QVERIFY(oldEnded);
        QCOMPARE(delivered, (QStringList{"old, before", "new, end"}));
        QVERIFY(!oldToldAfterRestart);
        QVERIFY(!job.isRunning());
    }

    void aStopStillHandsBackWhatWasFound()
    {
        BackgroundJob job;
        std::atomic<int> items{0};
        int found = -1;
        bool runningWhenDelivered = true;
        job.start([&](JobRun &run) {
            while (!run.stopRequested())
                ++items;
            run.finish([&, n = items.load()] {
                found = n;
                runningWhenDelivered = job.isRunning();
            });
        });
        QTRY_VERIFY(items > 0);
        job.stop();
        QTRY_VERIFY(found > 0);
        QVERIFY(!runningWhenDelivered); // so that the receiver may start the next run
    }

    void aRunThatHandsBackNothingEnds()
    {
        BackgroundJob job;
        job.start([](JobRun &) {});
        QTRY_VERIFY(!job.isRunning());
    }

    void abandonAndTheJobsEndDropEverythingWithoutWaiting_data()
    {
        // clang-format off
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("abandoned") << false;
        QTest::newRow("job destroyed") << true;
        // clang-format on
    }

    void abandonAndTheJobsEndDropEverythingWithoutWaiting()
    {
        QFETCH(bool, destroyed);
        auto job = std::make_unique<BackgroundJob>();
        Gate gate;
        std::atomic<bool> ended{false};
        std::atomic<bool> stopSeen{false};
        std::atomic<bool> told{false};
        bool delivered = false;
        job->start([&](JobRun &run) {
            gate.wait();
            stopSeen = run.stopRequested();
            run.tellNow([&] { told = true; });
            run.handBack([&] { delivered = true; });
            run.finish([&] { delivered = true; });
            ended = true;
        });
        if (destroyed)
            job.reset();
        else
            job->abandon();
        QVERIFY(!ended); // nothing waited for the run
        if (!destroyed)
            QVERIFY(!job->isRunning());
        gate.open = true;
        deliverEverything();
        QVERIFY(ended);
        QVERIFY(stopSeen);
        QVERIFY(!told);
        QVERIFY(!delivered);
    }

    void everyItemGoesToExactlyOneThread_data()
    {
        // clang-format off
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("count");
        QTest::newRow("no items") << 4 << 0;
        QTest::newRow("one thread") << 1 << 50;
        QTest::newRow("fewer items than threads") << 8 << 3;
        QTest::newRow("many items") << 4 << 5000;
        QTest::newRow("no thread asked for") << 0 << 10;
        // clang-format on
    }

    void everyItemGoesToExactlyOneThread()
    {
        QFETCH(int, threads);
        QFETCH(int, count);
        std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
        QMutex lock;
        QHash<Qt::HANDLE, QSet<const void *>> copiesOfThread; // the work each thread called
        ForEachInParallel(threads, count, [&, kept = 0](int i) mutable {
            ++visits[size_t(i)];
            ++kept;
            QMutexLocker locked(&lock);
            copiesOfThread[QThread::currentThreadId()].insert(&kept);
        });
        for (int i = 0; i < count; ++i)
            QCOMPARE(visits[size_t(i)].load(), 1);
        QVERIFY(copiesOfThread.size() <= qMax(1, qMin(threads, count)));
        // Each thread its own copy of the work, and only one.
        QSet<const void *> copies;
        for (const QSet<const void *> &ofThread : std::as_const(copiesOfThread)) {
            QCOMPARE(ofThread.size(), 1);
            copies += ofThread;
        }
        QCOMPARE(copies.size(), copiesOfThread.size());
    }

    void aStopLeavesTheItemsNotYetStarted()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> started{0};
        ForEachInParallel(
            1, 100,
            [&](int i) {
                ++started;
                if (i == 9)
                    stop = true;
            },
            &stop);
        QCOMPARE(started.load(), 10);
    }
};

QTEST_GUILESS_MAIN(tst_BackgroundJob)
#include "tst_backgroundjob.moc"
