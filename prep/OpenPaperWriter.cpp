/*
 * Queues each change to an open paper as a task on a private pool. The task calls the UserStore
 * with the subject, and runThenOnMainThread hands the result back to the caller's done.
 * saveAnswers, saveFlag and savePosition only wrap one store call each; write does the queueing,
 * and the destructor waits for the queue to drain.
 */
#include "prep/OpenPaperWriter.h"

#include "platform/core/MainThread.h"

OpenPaperWriter::OpenPaperWriter(std::shared_ptr<UserStore> store, QString subject)
    : m_store(std::move(store)), m_subject(std::move(subject))
{
    // One writer keeps the changes in the order they were made.
    m_pool.setMaxThreadCount(1);
}

OpenPaperWriter::~OpenPaperWriter()
{
    // Blocks until every queued write has finished, so closing the paper drops no change already
    // given.
    waitForDone();
}

void OpenPaperWriter::waitForDone()
{
    m_pool.waitForDone();
}

void OpenPaperWriter::saveAnswers(QList<std::pair<int, std::optional<QString>>> answers,
                                  QObject* context, Done done)
{
    write(
        [answers = std::move(answers)](UserStore& store, const QString& subject) {
            return store.saveAnswers(subject, answers);
        },
        context, std::move(done));
}

void OpenPaperWriter::saveFlag(int position, bool flagged, QObject* context, Done done)
{
    write(
        [position, flagged](UserStore& store, const QString& subject) {
            return store.saveFlag(subject, position, flagged);
        },
        context, std::move(done));
}

void OpenPaperWriter::savePosition(int position, QObject* context, Done done)
{
    write([position](UserStore& store,
                     const QString& subject) { return store.savePosition(subject, position); },
          context, std::move(done));
}

void OpenPaperWriter::write(std::function<Result<>(UserStore&, const QString&)> work,
                            QObject* context, Done done)
{
    // With no store, done hears the failure at once on the calling thread, and nothing is queued.
    if (!m_store) {
        if (done)
            done(Failure{QStringLiteral("学习记录无法打开：离开考场后将无法继续这份试卷")});
        return;
    }
    runThenOnMainThread(
        m_pool, context,
        [store = m_store, subject = m_subject, work = std::move(work)] {
            return work(*store, subject);
        },
        [done = std::move(done)](const Result<>& written) {
            if (done)
                done(written);
        });
}
