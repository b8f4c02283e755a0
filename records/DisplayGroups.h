#pragma once

#include "records/Question.h"

#include <QList>

// Numbers a list into display groups: consecutive questions with the same
// non-empty shared text share a bigIndex and count up their smallIndex;
// a question without shared text is a group of its own.
void numberDisplayGroups(const QList<QuestionPtr>& questions);
