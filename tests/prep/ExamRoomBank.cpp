/*
 * Builds two test banks with TestBank::Builder and returns its content. In chapter(id, name,
 * parent) calls, the third argument places a chapter below another. Each group(id, chapter, type[,
 * stem]) call is followed by question(id, group, text[, answer]) calls that fill it.
 */
#include "tests/prep/ExamRoomBank.h"

#include "tests/support/TestBank.h"

BankContent examRoomBank(const QString& secondSharedKey)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1);
    bank.chapter(3, QStringLiteral("五行"), 1);
    // Builds groups 11 to 16, one per single-answer question 1 to 6, all answered B.
    for (int id = 1; id <= 6; ++id) {
        bank.group(10 + id, 2, 1);
        bank.question(id, 10 + id, QStringLiteral("单选%1").arg(id), QStringLiteral("B"));
    }
    // Group 30 is the only one of type 3 and carries the shared stem for questions 7 and 8.
    bank.group(30, 2, 3, QStringLiteral("共用题干"));
    bank.question(7, 30, QStringLiteral("共用一"), QStringLiteral("C"));
    // The caller chooses this key, so tests can make the pair agree or differ.
    bank.question(8, 30, QStringLiteral("共用二"), secondSharedKey);
    bank.group(40, 3, 12);
    bank.question(9, 40, QStringLiteral("论述一"), QStringLiteral("答"));
    bank.question(10, 40, QStringLiteral("论述二"), QStringLiteral("答"));
    return bank.content;
}

BankContent unitsBank(int singles, int multiples)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("药学专业知识（一）"))
        .chapter(2, QStringLiteral("药学专业知识（二）"))
        .chapter(3, QStringLiteral("综合知识与技能"));
    bank.chapter(11, QStringLiteral("药物与药学"), 1)
        .chapter(12, QStringLiteral("药物结构"), 1)
        .chapter(121, QStringLiteral("构效关系"), 12)
        .chapter(21, QStringLiteral("药理学"), 2)
        .chapter(31, QStringLiteral("药学服务"), 3);
    // A single counter numbers the groups and questions of the first unit in turn. With 6 singles
    // and 2 multiples, singles are 1000 to 1005, multiples 1006 and 1007, and the essay 1008.
    int id = 1000;
    for (int i = 0; i < singles; ++i, ++id) {
        // Odd-numbered singles go to chapter 121 and even-numbered ones to chapter 11, so the unit
        // spans nested chapters.
        bank.group(id, i % 2 ? 121 : 11, 1);
        bank.question(id, id, QStringLiteral("单选%1").arg(id));
    }
    for (int i = 0; i < multiples; ++i, ++id) {
        bank.group(id, 121, 6);
        bank.question(id, id, QStringLiteral("多选%1").arg(id), QStringLiteral("A,B"));
    }
    bank.group(id, 11, 12);
    bank.question(id, id, QStringLiteral("论述%1").arg(id), QStringLiteral("答"));
    // The counter restarts at 2000; the loop leaves it at 2003, which becomes the shared group's
    // id, holding questions 2003 and 2004.
    for (id = 2000; id < 2003; ++id) {
        bank.group(id, 21, 1);
        bank.question(id, id, QStringLiteral("单选%1").arg(id));
    }
    bank.group(id, 21, 3, QStringLiteral("共用题干"));
    bank.question(id, id, QStringLiteral("共用一"));
    bank.question(id + 1, id, QStringLiteral("共用二"));
    // The third unit's four single-answer questions are 3000 to 3003.
    for (id = 3000; id < 3004; ++id) {
        bank.group(id, 31, 1);
        bank.question(id, id, QStringLiteral("单选%1").arg(id));
    }
    return bank.content;
}
