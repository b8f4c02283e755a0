#pragma once

#include "bank/DAO.h"
#include "platform/core/Result.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

#include <functional>

// Stores handed-in papers off the main thread: one paper at a time, in the
// order they were handed in. Never cleared, and waited for when it goes, so
// a handed-in paper is always stored. The practice screen's mock paper and
// the exam room's timed paper both go through it.
class HandInWriter {
public:
    // What a paper stores beside its verdicts (the exam room's record); runs
    // on the writing thread after the verdicts, whether they were stored or not.
    using Extra = std::function<Result<>(DAO&)>;
    using Done = std::function<void(const Result<>&)>;

    explicit HandInWriter(DatabaseManager& manager);
    ~HandInWriter();
    HandInWriter(const HandInWriter&) = delete;
    HandInWriter& operator=(const HandInWriter&) = delete;

    // Stores the verdicts in one transaction, then extra. done runs on the
    // main thread afterwards with what was not stored (each failure on a line
    // of its own), unless context has gone by then.
    void store(QList<DAO::Verdict> verdicts, DAO::Unanswered unanswered, Extra extra,
               QObject* context, Done done);
    // Blocks until every paper handed in so far is stored.
    void waitForDone();

private:
    DatabaseManager* m_manager;
    QThreadPool m_pool;
};
