#include "tests/prep/ExamRoomBank.h"

#include "tests/support/TestBank.h"

BankContent examRoomBank(const QString& secondSharedKey)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1);
    bank.chapter(3, QStringLiteral("五行"), 1);
    for (int id = 1; id <= 6; ++id) {
        bank.group(10 + id, 2, 1);
        bank.question(id, 10 + id, QStringLiteral("单选%1").arg(id), QStringLiteral("B"));
    }
    bank.group(30, 2, 3, QStringLiteral("共用题干"));
    bank.question(7, 30, QStringLiteral("共用一"), QStringLiteral("C"));
    bank.question(8, 30, QStringLiteral("共用二"), secondSharedKey);
    bank.group(40, 3, 12);
    bank.question(9, 40, QStringLiteral("论述一"), QStringLiteral("答"));
    bank.question(10, 40, QStringLiteral("论述二"), QStringLiteral("答"));
    return bank.content;
}
