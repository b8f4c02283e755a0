/*
 * Turns answers into the forms they are compared in, and gives a question's verdict by its type's
 * marking kind. Choices compare normalised letter strings, blanks go through BlankMarking, and a
 * written answer takes the candidate's own verdict.
 */
#include "records/AnswerFormat.h"

#include "records/BlankMarking.h"

QString optionLetter(int index)
{
    // For example, 0 gives "A", 16 gives "Q", and 17 or a negative index gives an empty text.
    if (index < 0 || index >= kMaxOptionLetters)
        return QString();
    return QString(QChar(u'A' + index));
}

QString deCode(const QString& text)
{
    // A null text becomes an empty, non-null string; any other text is returned as it is.
    return text.isNull() ? QStringLiteral("") : text;
}

QString normalisedCorrectAnswer(const QString& answer)
{
    QString text = answer;
    text.replace(u' ', u',');
    // For example, "A B||C" becomes "A,B,C". The user's side below only reads spaces as
    // separators.
    text.replace(QStringLiteral("||"), QStringLiteral(","));
    return deCode(text);
}

std::optional<QString> normalisedUserAnswer(const std::optional<QString>& answer)
{
    if (!answer)
        return std::nullopt;
    QString text = *answer;
    text.replace(u' ', u',');
    return text;
}

std::optional<bool> verdictOf(const Question& question)
{
    switch (markingKind(question.categoryTypeId)) {
    case MarkingKind::Choices: {
        const std::optional<QString> user = normalisedUserAnswer(question.currentAnswer);
        // No answer at all is wrong.
        return user && *user == normalisedCorrectAnswer(question.answer);
    }
    case MarkingKind::Blanks:
        return question.currentAnswer &&
               BlankMarking::mark(deCode(question.answer), *question.currentAnswer).right;
    case MarkingKind::OwnVerdict: return question.ownVerdict;
    case MarkingKind::Unmarked: break;
    }
    // An unmarked kind is always right.
    return true;
}

bool isAnswerRight(const Question& question)
{
    // An unjudged written answer, which gives no verdict, counts as right.
    return verdictOf(question).value_or(true);
}
