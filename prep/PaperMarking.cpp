/*
 * Marks a handed-in mock paper and keeps the outcome. handIn sets each question's verdict, copies
 * the questions and gives the verdicts to a HandInWriter. In the work the writer runs with the
 * bank's DAO, mark builds a PaperRecord with per-chapter and per-type tallies, taking chapters
 * from chaptersOfGroups, and storeRecord adds the record and its answer rows to the user's store.
 * done then receives the record and any failure.
 */
#include "prep/PaperMarking.h"

#include "prep/ReviewSchedule.h"
#include "records/AnswerFormat.h"
#include "records/QuestionType.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace PaperMarking {
namespace {

// Adds a question to the tally of its part, making the part at its first question.
void count(QList<PaperPart>& parts, const PaperPart& part, const Question& question)
{
    // The linear search keeps the parts in the order their first question appears on the paper.
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const PaperPart& each) { return each.id == part.id; });
    if (it == parts.end()) {
        parts.append({part.id, part.name});
        // Taken again after the append, since an append can move the list's storage.
        it = parts.end() - 1;
    }
    ++it->questions;
    // Each question lands in exactly one of unanswered, right and wrong, so these always add up to
    // questions.
    if (!answered(question))
        ++it->unanswered;
    else if (question.isAnswerRight)
        ++it->right;
    else
        ++it->wrong;
}

// The user's store could not be opened: the paper lives only in the bank's verdicts.
const QString kNotKept = QStringLiteral("学习记录无法打开，这次交卷的成绩没有保存");

// The record into the store (its new id into record) and the answered
// questions into the answer log and the review schedule.
Result<> storeRecord(UserStore& store, PaperRecord& record, const QList<AnswerRecord>& answers)
{
    // Both writes are tried even when the first fails, and their messages are joined one per line;
    // if addPaper fails, record.id stays as it was.
    QStringList notStored;
    if (const Result<qint64> added = store.addPaper(record))
        record.id = added.value();
    else
        notStored.append(added.message());
    if (const Result<> logged = ReviewSchedule::record(store, answers); !logged)
        notStored.append(logged.message());
    return notStored.isEmpty() ? Result<>() : Result<>(Failure{notStored.join(u'\n')});
}

} // namespace

bool answered(const Question& question)
{
    // An answer that is present but empty counts as unanswered, the same as no answer.
    return question.currentAnswer && !question.currentAnswer->isEmpty();
}

int passLine(int fullScore, int percent)
{
    // In 64 bits: the percent may come from a stored paper.
    return int((qint64(fullScore) * std::clamp(percent, 0, 100) + 99) / 100);
}

QString summary(int questions, int minutes, int fullScore, int passLine)
{
    return QStringLiteral("共%1题 · 限时%2分钟 · 满分%3分 · 及格线%4分")
        .arg(questions)
        .arg(minutes)
        .arg(fullScore)
        .arg(passLine);
}

QHash<QString, PaperPart> chaptersOfGroups(DAO& dao, const QList<QuestionPtr>& paper)
{
    QHash<QString, PaperPart> chapters;
    QSet<QString> groups;
    // Collected in a set, so each group is looked up once however many of its questions the paper
    // holds.
    for (const QuestionPtr& question : paper)
        groups.insert(question->subCategory);
    const QHash<QString, GroupChapter> found = dao.chaptersOfGroups(groups);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        chapters.insert(it.key(), {it->id, it->name});
    return chapters;
}

PaperRecord mark(const QList<QuestionPtr>& paper, const QHash<QString, PaperPart>& chapters,
                 const Sitting& sitting)
{
    PaperRecord record;
    record.subject = sitting.subject;
    record.unitId = sitting.unitId;
    record.unitName = sitting.unitName;
    record.paperId = sitting.paperId;
    record.paperName = sitting.paperName;
    record.handedIn = sitting.handedIn;
    record.timeLimit = sitting.timeLimit;
    record.timeUsed = sitting.timeUsed;
    for (const QuestionPtr& question : paper) {
        // The verdict is written onto the question itself, so verdicts() read afterwards sees it;
        // an unanswered question is never right.
        question->isAnswerRight = answered(*question) && isAnswerRight(*question);
        ++record.questions;
        if (!answered(*question))
            ++record.unanswered;
        else if (question->isAnswerRight)
            ++record.right;
        else
            ++record.wrong;
        // A group the bank no longer places is kept apart, under its own id.
        const PaperPart chapter =
            chapters.value(question->subCategory, {QString(), QStringLiteral("未知章节")});
        count(record.chapters, chapter, *question);
        count(record.types, {question->categoryTypeId, question->queTypeName}, *question);
        // flagged is indexed by paper position, and questions has already been incremented, hence
        // the -1; a position with no entry gives the default.
        record.answers.append({question->medicalId,
                               answered(*question) ? question->currentAnswer : std::nullopt,
                               sitting.flagged.value(record.questions - 1)});
    }
    // Each right answer is one point, so score and full score are counts, e.g. 80 right out of 120
    // questions scores 80 of 120.
    record.score = record.right;
    record.fullScore = record.questions;
    // A stored pass score of 0 or more, capped at the full score, wins over the percent; a
    // negative one leaves it to passLine.
    record.passLine = sitting.passScore >= 0 ? std::min(sitting.passScore, record.fullScore)
                                             : passLine(record.fullScore, sitting.passPercent);
    return record;
}

QList<DAO::Verdict> verdicts(const QList<QuestionPtr>& paper)
{
    QList<DAO::Verdict> result;
    result.reserve(paper.size());
    for (const QuestionPtr& question : paper)
        result.append({question->medicalId, question->currentAnswer, question->isAnswerRight});
    return result;
}

QList<AnswerRecord> answerRecords(const QList<QuestionPtr>& paper, const Sitting& sitting)
{
    QList<AnswerRecord> rows;
    for (const QuestionPtr& question : paper) {
        // Only answered questions enter the log; subjective types are logged as NotMarked rather
        // than right or wrong.
        if (!answered(*question))
            continue;
        const AnswerRecord::Verdict verdict =
            !questionTypeTraits(question->categoryTypeId).objective
                ? AnswerRecord::Verdict::NotMarked
                : (question->isAnswerRight ? AnswerRecord::Verdict::Right
                                           : AnswerRecord::Verdict::Wrong);
        // Each row is stamped with the hand-in moment and tagged with the Mock source.
        rows.append({sitting.handedIn, sitting.subject, question->medicalId,
                     question->currentAnswer, verdict, AnswerRecord::Source::Mock});
    }
    return rows;
}

void handIn(const QList<QuestionPtr>& paper, const Sitting& sitting, HandInWriter& writer,
            std::shared_ptr<UserStore> store, QObject* context,
            std::function<void(const PaperRecord&, const Result<>&)> done)
{
    // The screen's questions get their verdicts now; the writer works on copies.
    QList<QuestionPtr> copies;
    copies.reserve(paper.size());
    for (const QuestionPtr& question : paper) {
        question->isAnswerRight = answered(*question) && isAnswerRight(*question);
        copies.append(std::make_shared<Question>(*question));
    }
    // The record is shared: the work fills it and done reads it, so done sees the marks only once
    // the work has run.
    auto record = std::make_shared<PaperRecord>();
    const QList<DAO::Verdict> stored = verdicts(copies);
    writer.store(
        stored, sitting.unanswered,
        [copies = std::move(copies), sitting, store = std::move(store), record](DAO& dao) {
            *record = mark(copies, chaptersOfGroups(dao, copies), sitting);
            // Without a store, the verdicts still go to the bank, but the record reaches only
            // done, with kNotKept as the failure.
            return store ? storeRecord(*store, *record, answerRecords(copies, sitting))
                         : Result<>(Failure{kNotKept});
        },
        context,
        [record, done = std::move(done)](const Result<>& result) {
            // done may be empty, in which case the result is dropped.
            if (done)
                done(*record, result);
        });
}

} // namespace PaperMarking
