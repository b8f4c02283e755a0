#include "bank/QuestionRows.h"

namespace QuestionRows {

std::optional<QString> optionalText(const ResultSet& row, const QString& column)
{
    const QString value = row.stringForColumn(column);
    if (value.isNull())
        return std::nullopt;
    return value;
}

QuestionPtr fromJoinedRow(const ResultSet& row, bool withAnswerAndPrompt)
{
    auto question = std::make_shared<Question>();
    question->categoryTypeId = row.stringForColumn(QStringLiteral("queTypeId"));
    question->subCategory = row.stringForColumn(QStringLiteral("cateListId"));
    question->medicalId = row.stringForColumn(QStringLiteral("queId"));
    question->questionText = row.stringForColumn(QStringLiteral("publicQueText"));
    question->subQuestionText = row.stringForColumn(QStringLiteral("queText"));
    if (withAnswerAndPrompt) {
        question->answer = row.stringForColumn(QStringLiteral("answer"));
        question->prompt = row.stringForColumn(QStringLiteral("prompt"));
    }
    return question;
}

Question groupFromRow(const ResultSet& row)
{
    Question group;
    group.categoryTypeId = row.stringForColumn(QStringLiteral("queTypeId"));
    group.subCategory = row.stringForColumn(QStringLiteral("cateListId"));
    group.questionText = row.stringForColumn(QStringLiteral("publicQueText"));
    return group;
}

} // namespace QuestionRows
