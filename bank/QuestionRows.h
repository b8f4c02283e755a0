#pragma once

#include "bank/ResultSet.h"
#include "records/Question.h"

#include <optional>

// Reading question records from rows that join a question to its group.
namespace QuestionRows {

// The column as text, or no value when it is NULL or missing.
std::optional<QString> optionalText(const ResultSet& row, const QString& column);

// A question from a row holding tQue's columns and its group's queTypeId and
// publicQueText: the group's text first, the question's own second.
QuestionPtr fromJoinedRow(const ResultSet& row, bool withAnswerAndPrompt);

// The transient group record of a tCateList row: type id, group id and shared text.
Question groupFromRow(const ResultSet& row);

} // namespace QuestionRows
