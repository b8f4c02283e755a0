#pragma once

#include "bank/DAO.h"
#include "engine/HandInWriter.h"
#include "prep/PaperRecord.h"
#include "prep/UserStore.h"
#include "records/Question.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Marking a handed-in 全真模考 paper: one point a question, its verdicts for
// the bank, and its record for the user's store.
namespace PaperMarking {

// A question with an answer that is not empty; any other is unanswered.
bool answered(const Question& question);

// The pass line in points: percent of the full score, rounded up.
int passLine(int fullScore, int percent);

// "共N题 · 限时M分钟 · 满分N分 · 及格线P分"
QString summary(int questions, int minutes, int fullScore, int passLine);

// What the record needs beside the questions.
struct Sitting {
    QString subject;
    QString unitId; // the unit (科目) the paper was drawn from; empty: the whole bank
    QString unitName;
    QDateTime handedIn;
    int timeLimit = 0; // seconds
    int timeUsed = 0;  // seconds
    int passPercent = 60;
    // A fixed paper of the bank: its id, name and own pass line in points
    // (-1: passPercent of the full score).
    QString paperId;
    QString paperName;
    int passScore = -1;
    // Whether unanswered questions are marked wrong in the bank; they always
    // count as unanswered on the paper.
    DAO::Unanswered unanswered = DAO::Unanswered::Mark;
    // The questions the candidate flagged (标记), by position.
    QList<bool> flagged;
};

// The chapter (id and name) of each question group on the paper, by group id.
QHash<QString, PaperPart> chaptersOfGroups(DAO& dao, const QList<QuestionPtr>& paper);

// Marks every question (its isAnswerRight) and tallies the paper, per
// chapter and per type in the order they first appear. A question without an
// answer, or with an empty one, is unanswered, not wrong.
PaperRecord mark(const QList<QuestionPtr>& paper, const QHash<QString, PaperPart>& chapters,
                 const Sitting& sitting);

// The verdicts of a marked paper as the bank stores them.
QList<DAO::Verdict> verdicts(const QList<QuestionPtr>& paper);

// The answered questions of a marked paper as rows of the answer log.
QList<AnswerRecord> answerRecords(const QList<QuestionPtr>& paper, const Sitting& sitting);

// Marks the paper's questions, then, through the hand-in writer, tallies it
// and stores its verdicts in the bank (one transaction), its record in the
// store and its answered questions in the answer log and the review
// schedule; done runs on the main thread afterwards with the stored record
// (id 0 when the store could not take it) and what was not stored, unless
// context has gone by then.
void handIn(const QList<QuestionPtr>& paper, const Sitting& sitting, HandInWriter& writer,
            std::shared_ptr<UserStore> store, QObject* context,
            std::function<void(const PaperRecord&, const Result<>&)> done);

} // namespace PaperMarking
