/** @file LabelReferenceJob.cpp
 *  The worker thread and the hand-over of its result. */
#include "LabelReferenceJob.h"

#include <QMetaObject>
#include <QPointer>

LabelReferenceJob::LabelReferenceJob(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<LabelReferenceResult>();
}

LabelReferenceJob::~LabelReferenceJob()
{
    stop();
    join();
}

void LabelReferenceJob::stop()
{
    if (m_stop)
        m_stop->store(true);
}

void LabelReferenceJob::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LabelReferenceJob::start(const LabelReferenceQuery &query, const ScriptTexts &texts)
{
    stop();
    join();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_running = true;
    const int generation = ++m_generation;
    QPointer<LabelReferenceJob> self(this);
    m_thread = std::thread([self, query, texts, stopFlag = m_stop, generation] {
        const LabelReferenceResult result = findLabelReferences(query, texts, stopFlag.get());
        if (stopFlag->load())
            return;
        // Back in the owner's thread; a job gone or restarted meanwhile drops it. The job joins
        // this thread before it goes, so self is still valid to post to.
        QMetaObject::invokeMethod(self.data(), [self, result, generation] {
            if (!self || generation != self->m_generation)
                return;
            self->m_running = false;
            emit self->finished(result);
        }, Qt::QueuedConnection);
    });
}
