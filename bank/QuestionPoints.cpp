#include "bank/QuestionPoints.h"

#include "bank/DAO.h"
#include "bank/SqlConnection.h"

#include <QHash>

namespace QuestionPoints {

void attach(SqlConnection& db, const QList<QuestionPtr>& questions)
{
    if (questions.isEmpty() || !db.hasTable(QStringLiteral("tQuePoint")))
        return;
    QHash<QString, QList<Question*>> byId;
    for (const QuestionPtr& question : questions) {
        if (!question)
            continue;
        question->points.clear();
        byId[question->medicalId].append(question.get());
    }
    const QStringList ids = byId.keys();
    for (qsizetype first = 0; first < ids.size(); first += kIdsPerStatement) {
        const QStringList chunk = ids.mid(first, kIdsPerStatement);
        SqlArguments arguments(chunk.cbegin(), chunk.cend());
        QStringList marks(chunk.size(), QStringLiteral("?"));
        // Publishers' banks may hold orders as text: "10" sorts after "9".
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select queId, point from tQuePoint where queId in (%1)"
                                           " order by cast(ord as integer), rowid")
                                .arg(marks.join(u',')),
                            arguments);
        while (rows && rows->next()) {
            const QString point = rows->stringForColumnIndex(1).trimmed();
            if (point.isEmpty())
                continue;
            for (Question* question : byId.value(rows->stringForColumnIndex(0))) {
                if (!question->points.contains(point))
                    question->points.append(point);
            }
        }
    }
}

} // namespace QuestionPoints

QList<std::pair<QString, QString>> DAO::questionPoints()
{
    QList<std::pair<QString, QString>> points;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return points;
    queue->runWithConnection([&](SqlConnection& db) {
        if (!db.hasTable(QStringLiteral("tQuePoint")))
            return;
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select queId, point from tQuePoint"));
        while (rows && rows->next()) {
            const QString point = rows->stringForColumnIndex(1).trimmed();
            if (!point.isEmpty())
                points.append({rows->stringForColumnIndex(0), point});
        }
    });
    return points;
}
