// The DAO's question loaders and the writes that store the user's progress.
#include "bank/DAO.h"

#include "bank/QuestionRows.h"
#include "records/QuestionType.h"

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
        groups->close();
        for (Question& group : records) {
            const QuestionTypeTraits traits = questionTypeTraits(group.categoryTypeId);
            if (!traits.loaded)
                continue;
            expandGroup(group, db, traits.sharedStem, restoreAnswers, typeNames);
            questions.append(group.childQArray);
        }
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
            QuestionPtr question = QuestionRows::fromJoinedRow(*rows, kind != ListKind::Notes);
            if (kind == ListKind::Notes)
                question->noteStr = rows->stringForColumn(QStringLiteral("userNote"));
            if (kind == ListKind::Favourites)
                question->isCollect = true;
            questions.append(question);
        }
        rows->close();
        if (kind != ListKind::Notes) {
            for (const QuestionPtr& question : questions)
                parse(*question, db, typeNames);
        }
    });
    return questions;
}

QList<QuestionPtr> DAO::getCollectQWithCategoryId(const QString& chapterId)
{
    return loadList(
        ListKind::Favourites,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where  b.userFav = '1' ) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?"),
        {chapterId});
}

QList<QuestionPtr> DAO::getErrorQuestion(const QString& chapterId)
{
    return loadList(
        ListKind::Wrong,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where b.userStatus = ?) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?"),
        {QStringLiteral("1"), chapterId});
}

QList<QuestionPtr> DAO::getNote(const QString& chapterId)
{
    return loadList(
        ListKind::Notes,
        QStringLiteral("select a.queTypeId,a.publicQueText,d.* from (select b.* from tQue b "
                       "where  length(b.userNote)>0 ) d, tCateList a where a.cateListId = "
                       "d.cateListId and a.cateId = ?"),
        {chapterId});
}

QList<QuestionPtr> DAO::randomQuestion()
{
    return loadList(
        ListKind::Random,
        QStringLiteral("select a.queTypeId,a.publicQueText,a.cateId,e.cateName,a.cateId,d.*  "
                       "from (select * from tQue  order by random() limit 20 ) d, tCateList "
                       "a,tCate e where a.cateListId = d.cateListId  and e.cateId = a.cateId "),
        {});
}

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void DAO::forEachTarget(const QuestionPtr& question,
                        const std::function<bool(SqlConnection&, Question&)>& work)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || !question)
        return;
    const QList<QuestionPtr> targets =
        question->childQArray.isEmpty() ? QList<QuestionPtr>{question} : question->childQArray;
    queue->runInTransaction([&](SqlConnection& db, bool&) {
        for (const QuestionPtr& target : targets) {
            if (!work(db, *target))
                return;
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
    if (rows->next()) {
        const QString note = rows->stringForColumn(QStringLiteral("userNote"));
        target.noteStr = note.isEmpty() ? QStringLiteral("") : note;
        target.isCollect = rows->stringForColumn(QStringLiteral("userFav")) == u"1";
    }
    return true;
}

bool answered(const std::optional<QString>& answer)
{
    return answer && !answer->isEmpty();
}

QString statusText(bool right)
{
    return right ? QStringLiteral("2") : QStringLiteral("1");
}

// Stores one verdict; without an answer only over a row that holds none yet
// (publishers' banks may hold the status as text or as a number), or not at all.
bool writeVerdict(SqlConnection& db, const DAO::Verdict& verdict, DAO::Unanswered unanswered)
{
    if (answered(verdict.answer))
        return db.executeUpdate(
            QStringLiteral("update tQue set userStatus = ?,userAnswer = ? where queId = ?"),
            {statusText(verdict.right), *verdict.answer, verdict.questionId});
    if (unanswered == DAO::Unanswered::Leave)
        return true;
    return db.executeUpdate(
        QStringLiteral("update tQue set userStatus = ?,userAnswer = ? where queId = ? and "
                       "(userStatus is null or cast(userStatus as integer) not in (1, 2))"),
        {statusText(verdict.right), verdict.answer.value_or(QString()), verdict.questionId});
}

} // namespace

void DAO::getHistoryInfo(const QuestionPtr& question)
{
    forEachTarget(question,
                  [](SqlConnection& db, Question& target) { return refreshHistory(db, target); });
}

void DAO::markAndRefresh(const QuestionPtr& question, bool right, Unanswered unanswered)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || !question)
        return;
    getHistoryInfo(question);
    const QList<QuestionPtr> targets =
        question->childQArray.isEmpty() ? QList<QuestionPtr>{question} : question->childQArray;
    QList<Verdict> verdicts;
    verdicts.reserve(targets.size());
    for (const QuestionPtr& target : targets)
        verdicts.append({target->medicalId, target->currentAnswer, right});
    queue->runInTransactionLater([verdicts, unanswered](SqlConnection& db, bool&) {
        for (const Verdict& verdict : verdicts)
            writeVerdict(db, verdict, unanswered);
    });
}

bool DAO::storeVerdicts(const QList<Verdict>& verdicts, Unanswered unanswered)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return false;
    return queue->runInTransaction([&](SqlConnection& db, bool&) {
        for (const Verdict& verdict : verdicts)
            writeVerdict(db, verdict, unanswered);
    });
}

void DAO::resultUpdateQ(const QuestionPtr& question, bool right)
{
    forEachTarget(question, [right](SqlConnection& db, Question& target) {
        db.executeUpdate(
            QStringLiteral(
                "update tQue set userStatus = ?,userAnswer = ? ,userFav = ? where queId = ?"),
            {right ? QStringLiteral("2") : QStringLiteral("1"),
             target.currentAnswer.value_or(QString()), flag(target.isCollect), target.medicalId});
        return true;
    });
}

void DAO::collect(const QuestionPtr& question)
{
    const bool favourite = question ? question->isCollect : false;
    forEachTarget(question, [favourite](SqlConnection& db, Question& target) {
        target.isCollect = favourite;
        db.executeUpdate(QStringLiteral("update tQue set userFav = ? where queId = ?"),
                         {flag(favourite), target.medicalId});
        return true;
    });
}

void DAO::note(const QuestionPtr& question)
{
    const QString note = question ? question->noteStr : QString();
    forEachTarget(question, [&note](SqlConnection& db, Question& target) {
        target.noteStr = note;
        db.executeUpdate(QStringLiteral("update tQue set userNote = ? where queId = ?"),
                         {note, target.medicalId});
        return true;
    });
}
