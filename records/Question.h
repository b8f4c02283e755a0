#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct Question;
using QuestionPtr = std::shared_ptr<Question>;

// One question as the engine, the views and the screens pass it around.
// A null QString is an absent text; currentAnswer keeps "no answer" apart
// from the empty answer because marking treats the two differently.
struct Question {
    bool isShowAnswer = false;
    bool isAnswerRight = false;
    bool isCollect = false;
    int iStatus = 0; // answer card: 0 not done, 1 right, 2 wrong

    QString medicalId;      // tQue.queId
    QString subCategory;    // tQue.cateListId
    QString categoryTypeId; // tCateList.queTypeId
    QString questionText;
    QString subQuestionText;
    QString prompt;
    QString answer;
    QString queTypeName;
    QString questionNum;

    int bigIndex = 0;
    int smallIndex = 0;

    QStringList answerArray;
    QList<QuestionPtr> childQArray;

    std::optional<QString> currentAnswer;
    QString noteStr;
};
