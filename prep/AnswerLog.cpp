#include "prep/AnswerLog.h"

#include "prep/ReviewSchedule.h"

AnswerLog::AnswerLog(Written written) : m_written(std::move(written))
{
    // One writer keeps the rows in the order they were confirmed.
    m_writer.setMaxThreadCount(1);
}

AnswerLog::~AnswerLog()
{
    waitForWritten();
}

void AnswerLog::append(std::shared_ptr<UserStore> store, const QList<AnswerRecord>& rows)
{
    if (!store || rows.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_pending.isEmpty() && m_pending.last().store == store)
        m_pending.last().rows.append(rows);
    else
        m_pending.append({std::move(store), rows});
    if (m_queued)
        return;
    m_queued = true;
    m_writer.start([this] { writePending(); });
}

void AnswerLog::waitForWritten()
{
    m_writer.waitForDone();
}

void AnswerLog::writePending()
{
    QList<Batch> batches;
    {
        QMutexLocker lock(&m_mutex);
        batches.swap(m_pending);
        m_queued = false;
    }
    Result<> written;
    for (const Batch& batch : std::as_const(batches)) {
        if (Result<> recorded = ReviewSchedule::record(*batch.store, batch.rows); !recorded)
            written = std::move(recorded);
    }
    if (m_written)
        m_written(written);
}
