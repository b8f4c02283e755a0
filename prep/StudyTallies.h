#pragma once

#include <QDate>
#include <QString>

// The answers of one calendar day: all of them, the right ones, and those a
// rule marked (right or wrong).
struct DayTally {
    QDate day;
    int answered = 0;
    int right = 0;
    int marked = 0;

    bool operator==(const DayTally&) const = default;
};

// The answers to one question, and whether it was answered before the day
// asked about and on that day.
struct QuestionTally {
    QString questionId;
    int answered = 0;
    int right = 0;
    int marked = 0;
    bool answeredBefore = false;
    bool answeredOnDay = false;

    bool operator==(const QuestionTally&) const = default;
};
