#pragma once

#include "prep/StudyTallies.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A 考点 and the answers given to its questions.
struct PointTally {
    QString point;
    int wrong = 0;
    int answered = 0;

    bool operator==(const PointTally&) const = default;
};

// The 考点 a candidate gets wrong most, from the answer log's tallies per
// question and the bank's tags.
namespace WeakPoints {

// A 考点 is weighed once its questions were answered this many times.
inline constexpr int kMinimumAnswers = 5;
inline constexpr int kShown = 5;

// The weighed 考点 with wrong answers, the most wrong first (on a tie, the
// fewer answers, then the name), at most kShown. questionPoints pairs a
// question id with one of its tags; a tag given twice to a question counts once.
QList<PointTally> weakest(const QHash<QString, const QuestionTally*>& answered,
                          const QList<std::pair<QString, QString>>& questionPoints);

// "阴阳学说 · 答错 3 / 共 7 次"
QString line(const PointTally& point);

// The list one a line, or the line saying none is weighed yet.
QString text(const QList<PointTally>& points);

} // namespace WeakPoints
