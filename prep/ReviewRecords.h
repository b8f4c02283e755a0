#pragma once

#include "prep/Fsrs.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One confirmed answer as the user's answer log keeps it.
struct AnswerRecord {
    enum class Verdict { Right, Wrong, NotMarked };
    // Where it was given: in practice, on a timed paper, in a review run.
    enum class Source { Practice, Mock, Review };

    QDateTime answeredAt;
    QString subject; // the bank folder the question came from
    QString questionId;
    std::optional<QString> answer;
    Verdict verdict = Verdict::NotMarked;
    Source source = Source::Practice;

    bool operator==(const AnswerRecord&) const = default;
};

// A question in the spaced review of mistakes: its FSRS memory, the right
// answers since its last wrong one, and whether they have mastered it
// (then it is out of the schedule until it is answered wrong again).
struct ReviewCard {
    QString subject;
    QString questionId;
    Fsrs::Card memory;
    int rightStreak = 0;
    bool mastered = false;

    bool operator==(const ReviewCard&) const = default;
};
