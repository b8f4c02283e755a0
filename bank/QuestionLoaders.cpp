// The DAO's question loaders and the writes that store the user's progress.
#include "bank/DAO.h"

#include "bank/QuestionPoints.h"
#include "bank/QuestionRows.h"
#include "bank/RandomDraw.h"
#include "bank/UserStatus.h"
#include "records/QuestionType.h"

// Each unit of work gets a fresh TypeNames shared by every parse in it; without a queue, or when
// the queue refuses, work never runs and callers return their empty lists.
void DAO::withQuestionConnection(const std::function<void(SqlConnection&, TypeNames&)>& work)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return;
    queue->runWithConnection([&](SqlConnection& db) {
        TypeNames typeNames;
        work(db, typeNames);
    });
}

QList<QuestionPtr> DAO::getQWithCategoryId(const QString& chapterId, PracticeMode mode)
{
    // ExamModelType is set before loading, whether or not anything loads; answers are restored
    // only for the two record modes, and groups are read in integer cateListId order.
    ExamModelType = mode;
    const bool restoreAnswers =
        mode == PracticeMode::LearningRecord || mode == PracticeMode::Statistics;
    QList<QuestionPtr> questions;
    withQuestionConnection([&](SqlConnection& db, TypeNames& typeNames) {
        std::optional<ResultSet> groups = db.executeQuery(
            QStringLiteral(
                "select * from tCateList where cateId = ? order by cast(cateListId as integer) "),
            {chapterId});
        if (!groups)
            return;
        // Collect the groups first: expanding one runs statements of its own.
        QList<Question> records;
        while (groups->next())
            records.append(QuestionRows::groupFromRow(*groups));
        // Closed before expandGroup runs its own statements on the same connection.
        groups->close();
        for (Question& group : records) {
            const QuestionTypeTraits traits = questionTypeTraits(group.categoryTypeId);
            // Groups whose type is not loaded are skipped with all their questions; only a group's
            // children go into the result, never the group record.
            if (!traits.loaded)
                continue;
            expandGroup(group, db, traits.sharedStem, restoreAnswers, typeNames);
            questions.append(group.childQArray);
        }
        // Points are attached once, after every group has been expanded.
        QuestionPoints::attach(db, questions);
    });
    return questions;
}

// One statement joining questions to their groups; one record per row, in the
// order the database returns them.
QList<QuestionPtr> DAO::loadList(ListKind kind, const QString& sql, const SqlArguments& arguments)
{
    QList<QuestionPtr> questions;
    withQuestionConnection([&](SqlConnection& db, TypeNames& typeNames) {
        std::optional<ResultSet> rows = db.executeQuery(sql, arguments);
        if (!rows)
            return;
        while (rows->next()) {
            // fromJoinedRow gets false for notes, which are never parsed and take their note from
            // the row; favourites are flagged without a read because the query already filtered on
            // userFav.
            QuestionPtr question = QuestionRows::fromJoinedRow(*rows, kind != ListKind::Notes);
            if (kind == ListKind::Notes)
                question->noteStr = rows->stringForColumn(QStringLiteral("userNote"));
            if (kind == ListKind::Favourites)
                question->isCollect = true;
            questions.append(question);
        }
        rows->close();
        // Parsing waits until the result set is closed, since parse runs statements of its own.
        if (kind != ListKind::Notes) {
            for (const QuestionPtr& question : questions)
                parse(*question, db, typeNames);
        }
        QuestionPoints::attach(db, questions);
    });
    return questions;
}

QList<QuestionPtr> DAO::getCollectQWithCategoryId(const QString& chapterId)
{
    // userFav is compared with the text '1', the value flag() writes.
    return loadList(
        ListKind::Favourites,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where  b.userFav = '1' ) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?"),
        {chapterId});
}

QList<QuestionPtr> DAO::getErrorQuestion(const QString& chapterId)
{
    // The condition from isWrong is pasted into the SQL text with b.userStatus as its column; only
    // chapterId is bound.
    return loadList(
        ListKind::Wrong,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where %1) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?")
            .arg(UserStatus::isWrong(QStringLiteral("b.userStatus"))),
        {chapterId});
}

QList<QuestionPtr> DAO::getNote(const QString& chapterId)
{
    // length(NULL) is NULL, so both missing and empty notes are left out.
    return loadList(
        ListKind::Notes,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where  length(b.userNote)>0 ) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?"),
        {chapterId});
}

// Twenty row ids drawn from the question index, then those rows read: sorting
// the whole question table at random would read and decrypt every question.
QList<QuestionPtr> DAO::randomQuestion()
{
    constexpr int kRandomPractice = 20;
    QList<QuestionPtr> questions;
    withQuestionConnection([&](SqlConnection& db, TypeNames& typeNames) {
        // Each drawn entry binds one rowid; a rowid whose group or category row is missing yields
        // no row and is dropped, so fewer than 20 may come back.
        const std::optional<QList<SqlArguments>> drawn =
            RandomDraw::rows(db, QStringLiteral("select rowid from tQue"), {}, kRandomPractice);
        if (!drawn)
            return;
        for (const SqlArguments& rowId : *drawn) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select a.queTypeId,a.publicQueText,a.cateId,e.cateName,a.cateId,"
                               "d.* from tQue d, tCateList a,tCate e where d.rowid = ? and "
                               "a.cateListId = d.cateListId and e.cateId = a.cateId"),
                rowId);
            if (!rows)
                return;
            while (rows->next())
                questions.append(QuestionRows::fromJoinedRow(*rows, true));
        }
        for (const QuestionPtr& question : std::as_const(questions))
            parse(*question, db, typeNames);
        QuestionPoints::attach(db, questions);
    });
    return questions;
}

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// A question with children acts on each child and not on itself. All targets share one
// transaction: the first failure rolls back every write, and false also comes without a queue or
// question.
bool DAO::forEachTarget(const QuestionPtr& question,
                        const std::function<bool(SqlConnection&, Question&)>& work)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || !question)
        return false;
    const QList<QuestionPtr> targets =
        question->childQArray.isEmpty() ? QList<QuestionPtr>{question} : question->childQArray;
    return queue->runInTransaction([&](SqlConnection& db, bool& rollback) {
        for (const QuestionPtr& target : targets) {
            if (!work(db, *target)) {
                rollback = true;
                return;
            }
        }
    });
}

namespace {

// Favourite flag and note from the question's row; false when the statement fails.
bool refreshHistory(SqlConnection& db, Question& target)
{
    std::optional<ResultSet> rows =
        db.executeQuery(QStringLiteral("select * from tQue where queId = ?"), {target.medicalId});
    if (!rows)
        return false;
    // No row leaves the target as it was and still counts as success; a null note becomes an empty
    // string, so noteStr is never null afterwards.
    if (rows->next()) {
        const QString note = rows->stringForColumn(QStringLiteral("userNote"));
        target.noteStr = note.isEmpty() ? QStringLiteral("") : note;
        target.isCollect = rows->stringForColumn(QStringLiteral("userFav")) == u"1";
    }
    return true;
}

bool answered(const std::optional<QString>& answer)
{
    // An absent and an empty answer both count as unanswered.
    return answer && !answer->isEmpty();
}

// Stores one verdict; without an answer only over a row that holds none yet,
// or not at all. False when the bank refuses the row.
bool writeVerdict(SqlConnection& db, const DAO::Verdict& verdict, DAO::Unanswered unanswered)
{
    if (answered(verdict.answer))
        return db.executeUpdate(
            QStringLiteral("update tQue set userStatus = ?,userAnswer = ? where queId = ?"),
            {UserStatus::textFor(verdict.right), *verdict.answer, verdict.questionId});
    if (unanswered == DAO::Unanswered::Leave)
        return true;
    // Writes only over an unmarked row; a marked row matches nothing, which succeeds, so it is
    // skipped without being counted as refused. The answer binds as held, or as a null QString
    // when absent.
    return db.executeUpdate(
        QStringLiteral("update tQue set userStatus = ?,userAnswer = ? where queId = ? and %1")
            .arg(UserStatus::isNotMarked(QStringLiteral("userStatus"))),
        {UserStatus::textFor(verdict.right), verdict.answer.value_or(QString()),
         verdict.questionId});
}

// Writes every verdict it can; the number of rows the bank refused.
int writeVerdicts(SqlConnection& db, const QList<DAO::Verdict>& verdicts,
                  DAO::Unanswered unanswered)
{
    int refused = 0;
    // Keeps going past refusals: five verdicts with two refused give 2.
    for (const DAO::Verdict& verdict : verdicts) {
        if (!writeVerdict(db, verdict, unanswered))
            ++refused;
    }
    return refused;
}

// committed: the transaction went through (else nothing of it was kept).
Result<> verdictsStored(bool committed, int refused)
{
    // An uncommitted transaction reports the write failure whatever the refused count.
    if (!committed)
        return Failure{QStringLiteral("题库无法写入，答题结果没有保存")};
    if (refused > 0)
        return Failure{QStringLiteral("有%1道题的答题结果没有保存").arg(refused)};
    return {};
}

} // namespace

void DAO::getHistoryInfo(const QuestionPtr& question)
{
    // The result is dropped; each target's fields are updated in place.
    forEachTarget(question,
                  [](SqlConnection& db, Question& target) { return refreshHistory(db, target); });
}

Result<> DAO::markAndRefresh(const QuestionPtr& question, bool right, Unanswered unanswered,
                             StoredCallback stored)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || !question)
        return verdictsStored(false, 0);
    // Runs synchronously in its own transaction, so it first waits for writes already queued, then
    // reads the favourite flag and note.
    getHistoryInfo(question);
    const QList<QuestionPtr> targets =
        question->childQArray.isEmpty() ? QList<QuestionPtr>{question} : question->childQArray;
    QList<Verdict> verdicts;
    verdicts.reserve(targets.size());
    // Answers are copied now, so later edits to the question do not change what the writer stores.
    for (const QuestionPtr& target : targets)
        verdicts.append({target->medicalId, target->currentAnswer, right});
    // The refused count is the writer's own; the result is known once the commit is.
    auto refused = std::make_shared<int>(0);
    // Both callbacks run on the writer thread, the work before done, so done reads the count the
    // work set.
    const bool queued = queue->runInTransactionLater(
        [verdicts, unanswered, refused](SqlConnection& db, bool&) {
            *refused = writeVerdicts(db, verdicts, unanswered);
        },
        [refused, stored = std::move(stored)](bool committed) {
            if (stored)
                stored(verdictsStored(committed, *refused));
        });
    // Only whether the work was queued is returned: false gives the write failure, true success
    // before the commit is known; stored hears the real outcome.
    return verdictsStored(queued, 0);
}

Result<> DAO::storeVerdicts(const QList<Verdict>& verdicts, Unanswered unanswered)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    int refused = 0;
    // Synchronous counterpart: committed rows stay even when some verdicts were refused, and the
    // result then carries the refused count.
    const bool committed = queue && queue->runInTransaction([&](SqlConnection& db, bool&) {
        refused = writeVerdicts(db, verdicts, unanswered);
    });
    return verdictsStored(committed, refused);
}

Result<> DAO::resultUpdateQ(const QuestionPtr& question, bool right)
{
    // Writes verdict, answer and favourite flag together for each target; any failing statement
    // rolls back all targets.
    const bool stored = forEachTarget(question, [right](SqlConnection& db, Question& target) {
        return db.executeUpdate(
            QStringLiteral(
                "update tQue set userStatus = ?,userAnswer = ? ,userFav = ? where queId = ?"),
            {UserStatus::textFor(right), target.currentAnswer.value_or(QString()),
             flag(target.isCollect), target.medicalId});
    });
    return verdictsStored(stored, 0);
}

Result<> DAO::collect(const QuestionPtr& question)
{
    // The parent's flag is written to every target; a null question makes forEachTarget fail
    // before anything runs.
    const bool favourite = question ? question->isCollect : false;
    // The children take the flag only once the bank has it.
    QList<Question*> written;
    const bool stored = forEachTarget(question, [&](SqlConnection& db, Question& target) {
        written.append(&target);
        return db.executeUpdate(QStringLiteral("update tQue set userFav = ? where queId = ?"),
                                {flag(favourite), target.medicalId});
    });
    if (!stored)
        return Failure{favourite ? QStringLiteral("收藏没有保存，请稍后再试")
                                 : QStringLiteral("取消收藏没有保存，请稍后再试")};
    // The pointers refer to objects the question or its children list still owns, so they outlive
    // the transaction's local list.
    for (Question* target : std::as_const(written))
        target->isCollect = favourite;
    return {};
}

Result<> DAO::note(const QuestionPtr& question)
{
    // The parent's note is written to every child, and the in-memory notes change only after the
    // commit.
    const QString note = question ? question->noteStr : QString();
    QList<Question*> written;
    const bool stored = forEachTarget(question, [&](SqlConnection& db, Question& target) {
        written.append(&target);
        return db.executeUpdate(QStringLiteral("update tQue set userNote = ? where queId = ?"),
                                {note, target.medicalId});
    });
    if (!stored)
        return Failure{QStringLiteral("笔记没有保存，请稍后再试")};
    for (Question* target : std::as_const(written))
        target->noteStr = note;
    return {};
}
