#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct Question;
using QuestionPtr = std::shared_ptr<Question>;

// A question's place on the answer card, from the bank's userStatus.
enum class AnswerCardState { NotDone, Right, Wrong };

// One question as the engine, the views and the screens pass it around.
// A null QString is an absent text; currentAnswer keeps "no answer" apart
// from the empty answer because marking treats the two differently.
struct Question {
    bool isShowAnswer = false;
    bool isAnswerRight = false;
    bool isCollect = false;
    AnswerCardState iStatus = AnswerCardState::NotDone;

    QString medicalId;      // tQue.queId
    QString subCategory;    // tQue.cateListId
    QString categoryTypeId; // tCateList.queTypeId
    QString questionText;
    QString subQuestionText;
    QString prompt;
    QStringList points; // 考点 tags, in their order
    QString answer;
    QString queTypeName;
    QString questionNum;

    int bigIndex = 0;
    int smallIndex = 0;

    QStringList answerArray;
    QList<QuestionPtr> childQArray;

    std::optional<QString> currentAnswer;
    QString noteStr;
    // The candidate's own verdict on a written answer; nothing until given.
    std::optional<bool> ownVerdict;
};
