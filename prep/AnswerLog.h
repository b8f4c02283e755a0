#pragma once

#include "prep/ReviewRecords.h"
#include "prep/UserStore.h"

#include <QList>
#include <QMutex>
#include <QThreadPool>

#include <functional>
#include <memory>

// Writes confirmed answers, and the review schedule they move, to the user's
// store off the main thread. Rows that arrive while a write is under way
// gather and go down together in one transaction, so the practice screen
// never waits on SQLite. A write that fails is retried, never dropped.
class AnswerLog {
public:
    // written runs on the writing thread after each write, with what the
    // store did not take.
    using Written = std::function<void(const Result<>&)>;
    explicit AnswerLog(Written written = {});
    // Writes whatever is still pending.
    ~AnswerLog();
    AnswerLog(const AnswerLog&) = delete;
    AnswerLog& operator=(const AnswerLog&) = delete;

    // Any thread; returns at once.
    void append(std::shared_ptr<UserStore> store, const QList<AnswerRecord>& rows);
    // Blocks until every row appended so far is written, or tried again once
    // more where a write failed.
    void waitForWritten();
    // Rows whose write failed, kept for the next one.
    qsizetype unwrittenCount();

private:
    struct Batch {
        std::shared_ptr<UserStore> store;
        QList<AnswerRecord> rows;
    };
    // Tries of a failed write before its rows wait for the next one, and the
    // pause before the first retry (doubled for each further one).
    static constexpr int kAttempts = 4;
    static constexpr int kRetryPauseMs = 100;

    // On the writing thread.
    void writePending();

    QMutex m_mutex;
    QList<Batch> m_pending;
    bool m_queued = false;
    Written m_written;
    QThreadPool m_writer;
};
