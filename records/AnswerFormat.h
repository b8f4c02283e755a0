#pragma once

#include "records/Question.h"
#include "records/QuestionType.h"

#include <QString>

#include <optional>

// Options are named by capital letters by position, "A" for the first up to
// "Q" for the seventeenth.
inline constexpr int kMaxOptionLetters = 17;

// The letter of the option at a 0-based position; an empty text past "Q".
QString optionLetter(int index);

// The text guard applied to answers and explanations before they are shown or
// marked: the text unchanged, or the empty text when there is none.
QString deCode(const QString& text);

// The correct answer with " " and "||" read as the "," separator.
QString normalisedCorrectAnswer(const QString& answer);

// The user's answer with " " read as ","; no answer stays no answer.
std::optional<QString> normalisedUserAnswer(const std::optional<QString>& answer);

// The verdict on the question's answer; nothing while a written answer waits
// for the candidate's own verdict.
std::optional<bool> verdictOf(const Question& question);

// The marking rule: the verdict, and right for a written answer not judged yet.
bool isAnswerRight(const Question& question);
