#pragma once

#include "tools/BankContent.h"

#include <QString>

// Chapter 2 "阴阳" holds six single-answer questions (type 1, answer B) and a
// two-question shared-stem group (type 3, answers C and secondSharedKey);
// chapter 3 "五行" two essay questions (type 12), which no marked paper takes.
BankContent examRoomBank(const QString& secondSharedKey);
