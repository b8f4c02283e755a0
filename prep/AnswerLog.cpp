#include "prep/AnswerLog.h"

#include "prep/ReviewSchedule.h"

#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcAnswerLog, "orvane.prep.answerlog")

AnswerLog::AnswerLog(Written written) : m_written(std::move(written))
{
    // One writer keeps the rows in the order they were confirmed.
    m_writer.setMaxThreadCount(1);
}

AnswerLog::~AnswerLog()
{
    waitForWritten();
    if (const qsizetype lost = unwrittenCount())
        qCCritical(lcAnswerLog) << lost << "answers could not be written to the store";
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
    // Rows a failed write kept get one more try before the caller goes on.
    QMutexLocker lock(&m_mutex);
    if (m_pending.isEmpty() || m_queued)
        return;
    m_queued = true;
    lock.unlock();
    m_writer.start([this] { writePending(); });
    m_writer.waitForDone();
}

qsizetype AnswerLog::unwrittenCount()
{
    QMutexLocker lock(&m_mutex);
    qsizetype rows = 0;
    for (const Batch& batch : std::as_const(m_pending))
        rows += batch.rows.size();
    return rows;
}

void AnswerLog::writePending()
{
    QList<Batch> batches;
    {
        QMutexLocker lock(&m_mutex);
        batches.swap(m_pending);
        m_queued = false;
    }
    // A store another process holds longer than the busy timeout, or a full
    // disk: the batch waits a little and is tried again; rows still unwritten
    // after that stay pending, ahead of any that arrive later, and go down
    // with the next write.
    Result<> refused;
    qsizetype written = 0;
    for (int attempt = 0; written < batches.size() && attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetryPauseMs << (attempt - 1));
        while (written < batches.size()) {
            Result<> recorded =
                ReviewSchedule::record(*batches.at(written).store, batches.at(written).rows);
            if (!recorded) {
                refused = std::move(recorded);
                break;
            }
            ++written;
        }
    }
    if (written < batches.size()) {
        qCWarning(lcAnswerLog) << "answers not yet written, kept to try again:"
                               << batches.size() - written << "batches";
        QMutexLocker lock(&m_mutex);
        m_pending = batches.mid(written) + m_pending;
    } else {
        refused = {};
    }
    if (m_written && (written > 0 || !refused))
        m_written(refused);
}
