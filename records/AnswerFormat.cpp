#include "records/AnswerFormat.h"

#include "records/QuestionType.h"

QString optionLetter(int index)
{
    if (index < 0 || index >= kMaxOptionLetters)
        return QString();
    return QString(QChar(u'A' + index));
}

QString deCode(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString normalisedCorrectAnswer(const QString& answer)
{
    QString text = answer;
    text.replace(u' ', u',');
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

bool isAnswerRight(const Question& question)
{
    if (!questionTypeTraits(question.categoryTypeId).objective)
        return true;
    const std::optional<QString> user = normalisedUserAnswer(question.currentAnswer);
    return user && *user == normalisedCorrectAnswer(question.answer);
}
