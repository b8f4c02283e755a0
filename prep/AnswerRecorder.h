#pragma once

#include "engine/ExamModel.h"
#include "prep/AnswerLog.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Logs every answer confirmed in the signed-in user's practice runs, with the
// moment (PrepClock) and the subject, into the user's store, which moves the
// review schedule too. Answers with no store or no subject are not logged.
class AnswerRecorder : public QObject {
    Q_OBJECT

public:
    using StoreSource = std::function<std::shared_ptr<UserStore>()>;
    using SubjectSource = std::function<QString()>;

    AnswerRecorder(StoreSource store, SubjectSource subject, QObject* parent = nullptr);

    // A run's confirmed answers (ExamModel::answersConfirmed). Main thread.
    void record(const QList<ConfirmedAnswer>& answers);

    // Blocks until every answer logged so far is written.
    void waitForWritten() { m_log.waitForWritten(); }

signals:
    // Answers reached the store, so the review schedule may have moved.
    void answersWritten();
    // Answers did not reach the store; the message says so in words.
    void answersNotWritten(const QString& message);

private:
    StoreSource m_store;
    SubjectSource m_subject;
    AnswerLog m_log;
};
