// The DAO's mock paper draw.
#include "bank/DAO.h"

#include "bank/QuestionRows.h"
#include "engine/records/QuestionType.h"

namespace {

// "b.cateId=? or b.cateId=? ..." for every chapter taking part, with the ids
// as arguments: ids from the settings file never become statement text.
struct ChapterCondition {
    QString sql;
    SqlArguments arguments;
};

ChapterCondition chapterCondition(const QMap<QString, QString>& chapterSettings)
{
    ChapterCondition condition;
    for (auto it = chapterSettings.cbegin(); it != chapterSettings.cend(); ++it) {
        if (it.value() == u"0")
            continue;
        if (!condition.sql.isEmpty())
            condition.sql += QStringLiteral(" or ");
        condition.sql += QStringLiteral("b.cateId=?");
        condition.arguments.push_back(it.key());
    }
    return condition;
}

bool isSharedStemSetting(const QString& typeId)
{
    return typeId == u"3" || typeId == u"4" || typeId == u"7";
}

} // namespace

QList<QuestionPtr> DAO::getTestQ(const QMap<QString, QString>& chapterSettings,
                                 const QMap<QString, QString>& typeSettings)
{
    QList<QuestionPtr> paper;
    const ChapterCondition condition = chapterCondition(chapterSettings);
    // With no chapter taking part the draw's statement would not even prepare:
    // the paper is empty.
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || condition.sql.isEmpty())
        return paper;

    queue->runInTransaction([&](SqlConnection& db, bool&) {
        TypeNames typeNames;
        for (auto it = typeSettings.cbegin(); it != typeSettings.cend(); ++it) {
            const QString& typeId = it.key();
            const QString& count = it.value();
            if (count.isEmpty())
                continue;
            SqlArguments arguments = condition.arguments;
            arguments.push_back(typeId);
            arguments.push_back(count);

            if (isSharedStemSetting(typeId)) {
                std::optional<ResultSet> rows = db.executeQuery(
                    QStringLiteral(
                        "select b.cateId,b.queTypeId,b.cateListId,b.publicQueText from "
                        "tCateList b where (%1) and b.queTypeId = ? order by random() limit 0, ? ")
                        .arg(condition.sql),
                    arguments);
                if (!rows)
                    return;
                QList<Question> groups;
                while (rows->next())
                    groups.append(QuestionRows::groupFromRow(*rows));
                if (rows->failed())
                    return;
                rows->close();
                for (Question& group : groups) {
                    const QuestionTypeTraits traits = questionTypeTraits(group.categoryTypeId);
                    if (!traits.loaded)
                        continue;
                    expandGroup(group, db, true, false, typeNames);
                    paper.append(group.childQArray);
                }
            } else {
                std::optional<ResultSet> rows = db.executeQuery(
                    QStringLiteral(
                        "select * from tQue a,tCateList b where a.cateListId = b.cateListId  "
                        "and (%1) and b.queTypeId = ?  order by random() limit 0, ? ")
                        .arg(condition.sql),
                    arguments);
                if (!rows)
                    return;
                QList<QuestionPtr> drawn;
                while (rows->next())
                    drawn.append(QuestionRows::fromJoinedRow(*rows, true));
                if (rows->failed())
                    return;
                rows->close();
                for (const QuestionPtr& question : drawn) {
                    parse(*question, db, typeNames);
                    paper.append(question);
                }
            }
        }
    });
    return paper;
}
