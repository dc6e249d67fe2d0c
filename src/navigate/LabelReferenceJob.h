/** @file LabelReferenceJob.h
 *  Looking for the places that name a label across its script folder off the user-interface
 *  thread; the result arrives as a signal in the thread of the job's owner. */
#pragma once

#include "LabelReferences.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

class LabelReferenceJob : public QObject
{
    Q_OBJECT

public:
    explicit LabelReferenceJob(QObject *parent = nullptr);
    ~LabelReferenceJob() override;
    LabelReferenceJob(const LabelReferenceJob &) = delete;
    LabelReferenceJob &operator=(const LabelReferenceJob &) = delete;

    /// Starts a search; one that still runs is stopped and its result dropped.
    void start(const LabelReferenceQuery &query, const ScriptTexts &texts);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void finished(const LabelReferenceResult &result);

private:
    void join();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_running = false;
    int m_generation = 0;
};

Q_DECLARE_METATYPE(LabelReferenceResult)
