#pragma once

#include "platform/core/Result.h"
#include "prep/UserStore.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// Writes the changes to a 全真模考 under way (an answer, a flag, the question
// on show) to the user's store as they happen, off the main thread, each in
// one small transaction and in the order given; so a kill loses nothing the
// paper showed. Waited for when it goes.
class OpenPaperWriter {
public:
    // Runs on the main thread with what was not saved, unless its context has gone.
    using Done = std::function<void(const Result<>&)>;

    OpenPaperWriter(std::shared_ptr<UserStore> store, QString subject);
    ~OpenPaperWriter();
    OpenPaperWriter(const OpenPaperWriter&) = delete;
    OpenPaperWriter& operator=(const OpenPaperWriter&) = delete;

    // Nothing is written without a store; done then hears so.
    void saveAnswers(QList<std::pair<int, std::optional<QString>>> answers, QObject* context,
                     Done done);
    void saveFlag(int position, bool flagged, QObject* context, Done done);
    void savePosition(int position, QObject* context, Done done);
    // Blocks until everything given so far is written.
    void waitForDone();

private:
    void write(std::function<Result<>(UserStore&, const QString&)> work, QObject* context,
               Done done);

    std::shared_ptr<UserStore> m_store;
    QString m_subject;
    QThreadPool m_pool;
};
