#include "tools/BankSchema.h"

namespace BankSchema {

QStringList tableNames()
{
    return {QStringLiteral("tCate"),   QStringLiteral("tCateList"), QStringLiteral("tQue"),
            QStringLiteral("tQueOpt"), QStringLiteral("tQueType"),  QStringLiteral("examOutline")};
}

QStringList createStatements()
{
    // Ids, orders and flags are integers so that comparisons with numbers and
    // "order by" behave numerically; everything is read back as text.
    return {
        QStringLiteral("CREATE TABLE tCate (cateId INTEGER PRIMARY KEY, cateName TEXT, "
                       "faid INTEGER, ord INTEGER)"),
        QStringLiteral("CREATE TABLE tCateList (cateListId INTEGER PRIMARY KEY, cateId INTEGER, "
                       "queTypeId INTEGER, publicQueText TEXT)"),
        QStringLiteral("CREATE TABLE tQue (queId INTEGER PRIMARY KEY, cateListId INTEGER, "
                       "queText TEXT, answer TEXT, prompt TEXT, ord INTEGER, userStatus INTEGER, "
                       "userAnswer TEXT, userFav INTEGER, userNote TEXT)"),
        QStringLiteral("CREATE TABLE tQueOpt (queId INTEGER, optName TEXT, optText TEXT)"),
        QStringLiteral("CREATE TABLE tQueType (queTypeId INTEGER PRIMARY KEY, queTypeName TEXT)"),
        QStringLiteral("CREATE TABLE examOutline (title TEXT, content TEXT)"),
        QStringLiteral("CREATE INDEX tCate_faid ON tCate (faid)"),
        QStringLiteral("CREATE INDEX tCateList_cateId ON tCateList (cateId)"),
        QStringLiteral("CREATE INDEX tQue_cateListId ON tQue (cateListId)"),
        QStringLiteral("CREATE INDEX tQueOpt_queId ON tQueOpt (queId)"),
    };
}

} // namespace BankSchema
