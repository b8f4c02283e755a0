#include "tests/support/TestBank.h"

#include "tools/BankDatabase.h"
#include "workspace/Configuration.h"

#include <gtest/gtest.h>

namespace TestBank {

QByteArray passphrase()
{
    return Configuration::bankPassphrase();
}

void write(const BankContent& content, const QString& path)
{
    const QString error = BankDatabase::write(content, path, passphrase());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

BankContent small()
{
    BankContent bank;
    bank.types = {{QStringLiteral("1"), QStringLiteral("A1型题")},
                  {QStringLiteral("3"), QStringLiteral("A3型题")}};
    bank.chapters = {{QStringLiteral("1"), QStringLiteral("中医基础理论"), QStringLiteral("0"), QStringLiteral("1")},
                     {QStringLiteral("2"), QStringLiteral("阴阳学说"), QStringLiteral("1"), QStringLiteral("1")},
                     {QStringLiteral("3"), QStringLiteral("五行学说"), QStringLiteral("1"), QStringLiteral("2")}};
    bank.groups = {{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1"), QString()},
                   {QStringLiteral("11"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("患者，女，32岁。")}};
    const auto question = [](const char* id, const char* group, const QString& text, const char* answer) {
        return QuestionRow{QString::fromLatin1(id), QString::fromLatin1(group), text,
                           QString::fromLatin1(answer), QStringLiteral("解析"), QString::fromLatin1(id),
                           QString(), QString(), QString(), QString()};
    };
    bank.questions = {question("100", "10", QStringLiteral("阴阳的基本概念是"), "A"),
                      question("101", "11", QStringLiteral("最可能的诊断是"), "B"),
                      question("102", "11", QStringLiteral("首选的治法是"), "C"),
                      question("103", "11", QStringLiteral("首选的方剂是"), "A")};
    for (const QuestionRow& q : bank.questions) {
        for (const char* name : {"A", "B", "C"})
            bank.options.push_back({q.queId, QString::fromLatin1(name), QStringLiteral("选项") + QString::fromLatin1(name)});
    }
    bank.guide = {{QStringLiteral("考试简介"), QStringLiteral("本考试分为两个单元。")}};
    return bank;
}

} // namespace TestBank
