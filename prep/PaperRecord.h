#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The tally of one part of a handed-in paper: a chapter or a question type.
// The part is kept by its id and by the name it had on the day, so that a
// chapter a later bank no longer has still reads in the history.
struct PaperPart {
    QString id;
    QString name;
    int questions = 0;
    int right = 0;
    int wrong = 0;
    int unanswered = 0;

    bool operator==(const PaperPart&) const = default;
};

// One question of a handed-in paper: the answer given (nothing: unanswered)
// and whether the candidate flagged it.
struct PaperAnswer {
    QString questionId;
    std::optional<QString> answer;
    bool flagged = false;

    bool operator==(const PaperAnswer&) const = default;
};

// One handed-in paper as the user's store keeps it. Scores are in points;
// times in seconds.
struct PaperRecord {
    qint64 id = 0;   // given by the store
    QString subject; // the bank folder the paper was drawn from
    QString unitId;  // the unit (科目) it was drawn from; empty: the whole bank
    QString unitName;
    // The bank's fixed paper it was (id and name on the day); empty for a drawn paper.
    QString paperId;
    QString paperName;
    QDateTime handedIn;
    int questions = 0;
    int right = 0;
    int wrong = 0;
    int unanswered = 0;
    int score = 0;
    int fullScore = 0;
    int passLine = 0;
    int timeLimit = 0;
    int timeUsed = 0;
    QList<PaperPart> chapters;
    QList<PaperPart> types;
    // In paper order; read only with one paper (UserStore::paper), and empty
    // for papers handed in before the store kept them.
    QList<PaperAnswer> answers;

    bool passed() const { return score >= passLine; }
    bool operator==(const PaperRecord&) const = default;
};
