#pragma once

// A bank of two chapters and a month of answers to it, shared by the study
// report's model and screen tests.
#include "prep/UserStore.h"
#include "tools/BankContent.h"

#include <QDateTime>

namespace StudyLogFixture {

// "阴阳" holds questions 1–4, "五行" questions 5–10, both under "基础".
BankContent bank();

// Answers on 12-01 (then a gap), 12-10, 12-11, 12-12 and 12-13 2026, the
// last day at 08:00, including one to question 999, which the bank does not
// hold. Logged as the practice screen logs them: the review schedule moves.
void writeLog(UserStore& store, const QString& subject);

// 09:30 on 12-13 2026, the day the log ends on.
QDateTime now();

} // namespace StudyLogFixture
