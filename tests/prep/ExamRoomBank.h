#pragma once

#include "tools/BankContent.h"

#include <QString>

// Chapter 2 "阴阳" holds six single-answer questions (type 1, answer B) and a
// two-question shared-stem group (type 3, answers C and secondSharedKey);
// chapter 3 "五行" two essay questions (type 12), which no marked paper takes.
BankContent examRoomBank(const QString& secondSharedKey);

// Three units (科目) in the bank's order, each a top-level chapter:
// "药学专业知识（一）" (chapters 1, 11, 12 and 121 below 12) holds singles
// single-answer and multiples multiple-answer questions besides an essay;
// "药学专业知识（二）" (chapter 21) three single-answer questions and a
// shared-stem pair; "综合知识与技能" (chapter 31) four single-answer questions.
// The questions of unit n have ids from n * 1000.
BankContent unitsBank(int singles, int multiples);
