/*
 * Ranks the 考点 a candidate most often gets wrong. weakest folds each answered question's tally
 * into the 考点 it is tagged with, keeps those that are weighed and have a wrong answer, then orders
 * and trims them. line and text turn the result into the lines shown.
 */
#include "prep/WeakPoints.h"

#include <QSet>

#include <algorithm>

namespace WeakPoints {

QList<PointTally> weakest(const QHash<QString, const QuestionTally*>& answered,
                          const QList<std::pair<QString, QString>>& questionPoints)
{
    // Sums per 考点; operator[] starts a 考点 at a zeroed PointTally the first time it is met.
    QHash<QString, PointTally> byPoint;
    QSet<QString> counted;
    for (const auto& [questionId, point] : questionPoints) {
        const QuestionTally* tally = answered.value(questionId);
        if (!tally)
            continue;
        // The 0x1F separator keeps ("a", "bc") and ("ab", "c") apart, so only the same question
        // and tag seen again is skipped.
        const QString key = questionId + QChar(0x1F) + point;
        if (counted.contains(key))
            continue;
        counted.insert(key);
        PointTally& sum = byPoint[point];
        sum.point = point;
        sum.answered += tally->answered;
        // Only marked answers count toward wrong: 4 marked with 3 right adds 1.
        sum.wrong += tally->marked - tally->right;
    }
    QList<PointTally> weak;
    for (const PointTally& sum : std::as_const(byPoint)) {
        if (sum.answered >= kMinimumAnswers && sum.wrong > 0)
            weak.append(sum);
    }
    // Example: 3 wrong of 5 answers ranks above 3 wrong of 7, since a tie on wrong goes to fewer
    // answers.
    std::sort(weak.begin(), weak.end(), [](const PointTally& a, const PointTally& b) {
        if (a.wrong != b.wrong)
            return a.wrong > b.wrong;
        if (a.answered != b.answered)
            return a.answered < b.answered;
        return a.point < b.point;
    });
    if (weak.size() > kShown)
        weak.resize(kShown);
    return weak;
}

QString line(const PointTally& point)
{
    return QStringLiteral("%1 · 答错 %2 / 共 %3 次")
        .arg(point.point)
        .arg(point.wrong)
        .arg(point.answered);
}

QString text(const QList<PointTally>& points)
{
    if (points.isEmpty())
        return QStringLiteral("还没有薄弱考点：考点的题答满%1次、有答错后列在这里")
            .arg(kMinimumAnswers);
    QStringList lines;
    for (const PointTally& point : points)
        lines.append(line(point));
    return lines.join(u'\n');
}

} // namespace WeakPoints
