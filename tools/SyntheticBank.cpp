#include "tools/SyntheticBank.h"

#include "records/AnswerFormat.h"
#include "records/QuestionType.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {

struct TypeSample {
    int id;
    const char16_t* name;
};

constexpr std::array<TypeSample, 8> kTypes{{
    {1, u"A1型题"},
    {2, u"A2型题"},
    {3, u"A3型题"},
    {4, u"A4型题"},
    {6, u"X型题"},
    {7, u"B1型题"},
    {10, u"填空题"},
    {12, u"问答题"},
}};

// How often each type comes up as the next group; single choice dominates as in real banks.
constexpr std::array<int, 12> kTypeCycle{1, 1, 2, 1, 3, 6, 1, 2, 4, 7, 10, 12};
constexpr int kSharedStemSize = 3;
constexpr int kOptions = 5;

} // namespace

BankContent synthesizeBank(const SyntheticBankOptions& options)
{
    BankContent bank;
    QRandomGenerator random(options.seed);
    for (const TypeSample& type : kTypes)
        bank.types.push_back({QString::number(type.id), QString::fromUtf16(type.name)});
    bank.guide.push_back(
        {QStringLiteral("考试简介"), QStringLiteral("合成题库，供性能测试使用。")});

    const int leaves = std::max(1, options.chapters);
    const int parents = (leaves + 9) / 10;
    for (int p = 1; p <= parents; ++p)
        bank.chapters.push_back({QString::number(p), QStringLiteral("第%1单元").arg(p),
                                 QStringLiteral("0"), QString::number(p)});

    int questionId = 0;
    int groupId = 0;
    int cycle = 0;
    for (int leaf = 0; leaf < leaves; ++leaf) {
        const QString chapterId = QString::number(parents + leaf + 1);
        bank.chapters.push_back({chapterId, QStringLiteral("第%1章 合成章节").arg(leaf + 1),
                                 QString::number(leaf / 10 + 1), QString::number(leaf % 10 + 1)});
        // Spread the questions evenly; the first chapters take the remainder.
        int remaining = options.questions / leaves + (leaf < options.questions % leaves ? 1 : 0);
        int order = 0;
        while (remaining > 0) {
            const int typeId = kTypeCycle[size_t(cycle++ % kTypeCycle.size())];
            const bool shared = questionTypeTraits(typeId).sharedStem;
            const int size = shared ? std::min(kSharedStemSize, remaining) : 1;
            const QString group = QString::number(++groupId);
            bank.groups.push_back(
                {group, chapterId, QString::number(typeId),
                 shared ? QStringLiteral("共用题干%1：患者，男，45岁，反复胃脘隐痛。").arg(groupId)
                        : QString()});
            for (int k = 0; k < size; ++k, --remaining) {
                const QString id = QString::number(++questionId);
                QString text =
                    QStringLiteral("合成试题%1：下列关于脏腑功能的叙述，正确的是").arg(questionId);
                if (questionId % 20 == 0)
                    text += QStringLiteral("[fig%1.png]").arg(questionId % 7);
                const int right = int(random.bounded(kOptions));
                QString answer = optionLetter(right);
                if (typeId == 4 || typeId == 6)
                    answer = optionLetter(std::min(right, kOptions - 2)) + u',' +
                             optionLetter(kOptions - 1);
                bank.questions.push_back(
                    {id, group, text, answer,
                     QStringLiteral("解析：本题考查基础知识点%1。").arg(questionId),
                     QString::number(++order), QString(), QString(), QString(), QString()});
                for (int o = 0; o < kOptions; ++o)
                    bank.options.push_back(
                        {id, optionLetter(o),
                         QStringLiteral("备选答案%1-%2").arg(questionId).arg(o + 1)});
            }
        }
    }
    return bank;
}
