#include "tests/support/TestBank.h"

#include "tools/BankDatabase.h"
#include "workspace/Configuration.h"

namespace TestBank {

QByteArray passphrase()
{
    return Configuration::bankPassphrase();
}

void write(const BankContent& content, const QString& path, const BankSchema::Layout& layout)
{
    const QString error = BankDatabase::write(content, path, passphrase(), layout);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

const std::vector<Flavour>& flavours()
{
    static const std::vector<Flavour> all{
        {"integer_columns", {BankSchema::ColumnTypes::Integer, true}},
        {"untyped_text_values_no_indexes", {BankSchema::ColumnTypes::Untyped, false}},
        {"text_columns_no_indexes", {BankSchema::ColumnTypes::Text, false}},
    };
    return all;
}

void PrintTo(const Flavour& flavour, std::ostream* out)
{
    *out << flavour.name;
}

std::string flavourName(const ::testing::TestParamInfo<Flavour>& info)
{
    return info.param.name;
}

Builder::Builder()
{
    for (const auto& [id, name] : {std::pair{1, u"A1型题"},
                                   {2, u"A2型题"},
                                   {3, u"A3型题"},
                                   {4, u"A4型题"},
                                   {6, u"X型题"},
                                   {7, u"B1型题"},
                                   {8, u"判断题"},
                                   {10, u"填空题"}})
        content.types.push_back({QString::number(id), QString::fromUtf16(name)});
}

Builder& Builder::chapter(int id, const QString& name, int parent, int ord)
{
    content.chapters.push_back(
        {QString::number(id), name, QString::number(parent), QString::number(ord ? ord : id)});
    return *this;
}

Builder& Builder::group(int id, int chapterId, int typeId, const QString& stem)
{
    content.groups.push_back(
        {QString::number(id), QString::number(chapterId), QString::number(typeId), stem});
    return *this;
}

Builder& Builder::question(int id, int groupId, const QString& text, const QString& answer, int ord)
{
    const QString queId = QString::number(id);
    content.questions.push_back({queId, QString::number(groupId), text, answer,
                                 QStringLiteral("解析") + queId, QString::number(ord ? ord : id),
                                 QString(), QString(), QString(), QString()});
    for (const char* name : {"A", "B", "C"})
        content.options.push_back({queId, QString::fromLatin1(name),
                                   QStringLiteral("选项") + QString::fromLatin1(name) + queId});
    return *this;
}

Builder& Builder::guide(const QString& title, const QString& text)
{
    content.guide.push_back({title, text});
    return *this;
}

BankContent small()
{
    Builder bank;
    bank.chapter(1, QStringLiteral("中医基础理论"))
        .chapter(2, QStringLiteral("阴阳学说"), 1, 1)
        .chapter(3, QStringLiteral("五行学说"), 1, 2)
        .group(10, 2, 1)
        .group(11, 2, 3, QStringLiteral("患者，女，32岁。"))
        .question(100, 10, QStringLiteral("阴阳的基本概念是"), QStringLiteral("A"))
        .question(101, 11, QStringLiteral("最可能的诊断是"), QStringLiteral("B"))
        .question(102, 11, QStringLiteral("首选的治法是"), QStringLiteral("C"))
        .question(103, 11, QStringLiteral("首选的方剂是"), QStringLiteral("A"))
        .guide(QStringLiteral("考试简介"), QStringLiteral("本考试分为两个单元。"));
    return bank.content;
}

} // namespace TestBank

void BankTest::openBank(const BankContent& content, const BankSchema::Layout& layout)
{
    m_path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(content, m_path, layout);
    m_manager =
        std::make_unique<DatabaseManager>([path = m_path] { return path; }, TestBank::passphrase());
    ASSERT_TRUE(m_manager->openDataBase());
}

QString BankTest::exec(const QString& sql)
{
    QString value;
    m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> rows = db.executeQuery(sql);
        if (rows && rows->next())
            value = rows->stringForColumnIndex(0);
    });
    return value;
}
