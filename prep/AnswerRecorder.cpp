#include "prep/AnswerRecorder.h"

#include "platform/core/MainThread.h"
#include "prep/PrepClock.h"

AnswerRecorder::AnswerRecorder(StoreSource store, SubjectSource subject, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_subject(std::move(subject)),
      m_log([toRecorder = MainThreadReceiver(this), this](const Result<>& written) {
          // From the log's writer; dropped if the recorder has gone by then.
          if (!written)
              toRecorder.post(
                  [this, message = written.message()] { emit answersNotWritten(message); });
          toRecorder.post([this] { emit answersWritten(); });
      })
{
}

void AnswerRecorder::record(const QList<ConfirmedAnswer>& answers)
{
    const QString subject = m_subject();
    std::shared_ptr<UserStore> store = m_store();
    if (!store || subject.isEmpty())
        return;
    const QDateTime now = PrepClock::now();
    QList<AnswerRecord> rows;
    rows.reserve(answers.size());
    for (const ConfirmedAnswer& answer : answers) {
        const AnswerRecord::Verdict verdict =
            !answer.right
                ? AnswerRecord::Verdict::NotMarked
                : (*answer.right ? AnswerRecord::Verdict::Right : AnswerRecord::Verdict::Wrong);
        const AnswerRecord::Source source =
            answer.origin == ConfirmedAnswer::Origin::Review      ? AnswerRecord::Source::Review
            : answer.origin == ConfirmedAnswer::Origin::MockPaper ? AnswerRecord::Source::Mock
                                                                  : AnswerRecord::Source::Practice;
        rows.append({now, subject, answer.questionId, answer.answer, verdict, source});
    }
    m_log.append(std::move(store), rows);
}
