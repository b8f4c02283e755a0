#pragma once

#include "records/Question.h"

#include <QList>

class SqlConnection;

// A question's 考点 tags, from the bank's tQuePoint table (queId, point, ord).
// Banks made before the table existed have none, and read as questions
// without tags.
namespace QuestionPoints {

// Fills the tags of every question of the list, in their order, with one
// statement for up to kIdsPerStatement questions (not one per question).
void attach(SqlConnection& db, const QList<QuestionPtr>& questions);

// SQLite's limit of bound values in one statement is 999 on the banks' library.
inline constexpr int kIdsPerStatement = 500;

} // namespace QuestionPoints
