/** @file LabelReferenceJob.h
 *  Looking for the places that name a label across its script folder off the user-interface
 *  thread; the result arrives as a signal in the thread of the job's owner. */
#pragma once

#include "platform/BackgroundJob.h"
#include "script/LabelReferences.h"

#include <QObject>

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
    /// Stops the search; no result comes.
    void stop();
    bool isRunning() const { return m_job.isRunning(); }

signals:
    void finished(const LabelReferenceResult &result);

private:
    BackgroundJob m_job;
};

Q_DECLARE_METATYPE(LabelReferenceResult)
