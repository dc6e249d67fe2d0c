/** @file LabelReferenceJob.cpp
 *  The search on a worker thread and the hand-over of its result. */
#include "LabelReferenceJob.h"

LabelReferenceJob::LabelReferenceJob(QObject *parent) : QObject(parent) { qRegisterMetaType<LabelReferenceResult>(); }

LabelReferenceJob::~LabelReferenceJob() = default;

void LabelReferenceJob::stop() { m_job.abandon(); }

void LabelReferenceJob::start(const LabelReferenceQuery &query, const ScriptTexts &texts)
{
    m_job.start([this, query, texts](JobRun &run) {
        const LabelReferenceResult result = findLabelReferences(query, texts, &run.stopFlag());
        if (!run.stopRequested())
            run.finish([this, result] { emit finished(result); });
    });
}
