/*
 * Stores each handed-in paper on a one-thread pool, so papers are written one at a time in the
 * order store() queued them. Verdict and extra failures are gathered into one message and posted
 * back to done.
 */
#include "engine/HandInWriter.h"

#include "platform/core/MainThread.h"

#include <QStringList>

HandInWriter::HandInWriter(DatabaseManager& manager) : m_manager(&manager)
{
    // A single thread keeps two papers from ever writing to the bank at once.
    m_pool.setMaxThreadCount(1);
}

HandInWriter::~HandInWriter()
{
    m_pool.waitForDone();
}

void HandInWriter::store(QList<DAO::Verdict> verdicts, DAO::Unanswered unanswered, Extra extra,
                         QObject* context, Done done)
{
    m_pool.start([verdicts = std::move(verdicts), unanswered, extra = std::move(extra),
                  manager = m_manager, toContext = MainThreadReceiver(context),
                  done = std::move(done)] {
        DAO dao(*manager);
        QStringList notStored;
        if (!verdicts.isEmpty()) {
            // An empty verdict list skips the transaction, but extra still runs.
            if (const Result<> stored = dao.storeVerdicts(verdicts, unanswered); !stored)
                notStored.append(stored.message());
        }
        if (extra) {
            if (const Result<> stored = extra(dao); !stored)
                notStored.append(stored.message());
        }
        const Result<> stored =
            notStored.isEmpty() ? Result<>() : Result<>(Failure{notStored.join(u'\n')});
        toContext.post([done, stored] {
            if (done)
                done(stored);
        });
    });
}

void HandInWriter::waitForDone()
{
    m_pool.waitForDone();
}
