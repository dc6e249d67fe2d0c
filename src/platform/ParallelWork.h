/** @file ParallelWork.h
 *  The one fork-join loop of the program: items of a list shared out to a few threads that each
 *  take the next free item, for reading and checking many files at once. */
#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

/// Runs work(i) for every i in [0, count) on up to threads threads, the caller's among them; each
/// i once, taken in rising order. Returns when every item started is done. Each thread works with
/// its own copy of work, so what a mutable work keeps between items (a read buffer) is its own and
/// goes when its thread's share is done. Once *stop (when given) is set, no further item starts.
template<typename Work>
void ForEachInParallel(int threads, int count, const Work &work, const std::atomic<bool> *stop = nullptr)
{
    std::atomic<int> next{0};
    const auto share = [&next, count, stop](Work own) {
        for (int i = next++; i < count && !(stop && stop->load(std::memory_order_relaxed)); i = next++)
            own(i);
    };
    const int helpers = qBound(0, threads - 1, qMax(0, count - 1));
    std::vector<std::thread> pool;
    pool.reserve(size_t(helpers));
    for (int t = 0; t < helpers; ++t)
        pool.emplace_back(share, work);
    share(work);
    for (std::thread &thread : pool)
        thread.join();
}
