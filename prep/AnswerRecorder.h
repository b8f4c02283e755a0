#pragma once

#include "engine/ExamModel.h"
#include "prep/AnswerLog.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Listens to the practice model and logs every confirmed answer, with the
// moment (PrepClock) and the subject, into the signed-in user's store, which
// moves the review schedule too. Answers with no store or no subject are
// not logged.
class AnswerRecorder : public QObject {
    Q_OBJECT

public:
    using StoreSource = std::function<std::shared_ptr<UserStore>()>;
    using SubjectSource = std::function<QString()>;

    AnswerRecorder(ExamModel& model, StoreSource store, SubjectSource subject, QObject* parent);

    // The process's recorder, on the shared model and the current user's store,
    // owned by the application object; made on the first call. Main thread.
    static AnswerRecorder& install();

    // Blocks until every answer logged so far is written.
    void waitForWritten() { m_log.waitForWritten(); }

signals:
    // Answers reached the store, so the review schedule may have moved.
    void answersWritten();
    // Answers did not reach the store; the message says so in words.
    void answersNotWritten(const QString& message);

private:
    void record(const QList<ConfirmedAnswer>& answers);

    StoreSource m_store;
    SubjectSource m_subject;
    AnswerLog m_log;
};
