#include "prep/PaperMarking.h"

#include "bank/DatabaseQueue.h"
#include "prep/ReviewSchedule.h"
#include "records/AnswerFormat.h"
#include "records/QuestionType.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace PaperMarking {
namespace {

// Adds a question to the tally of its part, making the part at its first question.
void count(QList<PaperPart>& parts, const PaperPart& part, const Question& question)
{
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const PaperPart& each) { return each.id == part.id; });
    if (it == parts.end()) {
        parts.append({part.id, part.name});
        it = parts.end() - 1;
    }
    ++it->questions;
    if (!answered(question))
        ++it->unanswered;
    else if (question.isAnswerRight)
        ++it->right;
    else
        ++it->wrong;
}

QThreadPool& writer()
{
    // Never cleared: a handed-in paper is always stored.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

bool answered(const Question& question)
{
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
    for (const QuestionPtr& question : paper)
        groups.insert(question->subCategory);
    const std::shared_ptr<DatabaseQueue> queue = dao.databaseQueue();
    if (!queue)
        return chapters;
    queue->runWithConnection([&](SqlConnection& db) {
        for (const QString& group : std::as_const(groups)) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select b.cateId as chapterId, c.cateName as chapterName"
                               " from tCateList b left join tCate c on c.cateId = b.cateId"
                               " where b.cateListId = ?"),
                {group});
            if (rows && rows->next())
                chapters.insert(group, {rows->stringForColumn(QStringLiteral("chapterId")),
                                        rows->stringForColumn(QStringLiteral("chapterName"))});
        }
    });
    return chapters;
}

PaperRecord mark(const QList<QuestionPtr>& paper, const QHash<QString, PaperPart>& chapters,
                 const Sitting& sitting)
{
    PaperRecord record;
    record.subject = sitting.subject;
    record.handedIn = sitting.handedIn;
    record.timeLimit = sitting.timeLimit;
    record.timeUsed = sitting.timeUsed;
    for (const QuestionPtr& question : paper) {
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
    }
    record.score = record.right;
    record.fullScore = record.questions;
    record.passLine = passLine(record.fullScore, sitting.passPercent);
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
        if (!answered(*question))
            continue;
        const AnswerRecord::Verdict verdict =
            !questionTypeTraits(question->categoryTypeId).objective
                ? AnswerRecord::Verdict::NotMarked
                : (question->isAnswerRight ? AnswerRecord::Verdict::Right
                                           : AnswerRecord::Verdict::Wrong);
        rows.append({sitting.handedIn, sitting.subject, question->medicalId,
                     question->currentAnswer, verdict});
    }
    return rows;
}

void handIn(const QList<QuestionPtr>& paper, const Sitting& sitting, DatabaseManager& manager,
            std::shared_ptr<UserStore> store, QObject* context,
            std::function<void(const PaperRecord&)> done)
{
    // The screen's questions get their verdicts now; the thread works on copies.
    QList<QuestionPtr> copies;
    copies.reserve(paper.size());
    for (const QuestionPtr& question : paper) {
        question->isAnswerRight = answered(*question) && isAnswerRight(*question);
        copies.append(std::make_shared<Question>(*question));
    }
    writer().start([copies = std::move(copies), sitting, &manager, store = std::move(store),
                    context = QPointer<QObject>(context), done = std::move(done)] {
        DAO dao(manager);
        PaperRecord record = mark(copies, chaptersOfGroups(dao, copies), sitting);
        const QList<DAO::Verdict> stored = verdicts(copies);
        if (!stored.isEmpty())
            dao.storeVerdicts(stored, sitting.unanswered);
        if (store) {
            record.id = store->addPaper(record).value_or(0);
            ReviewSchedule::record(*store, answerRecords(copies, sitting));
        }
        // The application object outlives every screen; the context may not.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, done, record] {
                if (context && done)
                    done(record);
            },
            Qt::QueuedConnection);
    });
}

} // namespace PaperMarking
