/*
 * Produces the SQL that creates an empty question bank: the fixed list of table names, and one
 * CREATE TABLE statement per table with column declarations chosen by a Layout. Each statement is
 * written once with placeholders, and the placeholders are then replaced according to the layout's
 * column types. The loaders' index statements are appended when the layout asks for them.
 */
#include "tools/BankSchema.h"

#include "bank/BankIndexes.h"

namespace BankSchema {

QStringList tableNames()
{
    return {QStringLiteral("tCate"),   QStringLiteral("tCateList"), QStringLiteral("tQue"),
            QStringLiteral("tQueOpt"), QStringLiteral("tQueType"),  QStringLiteral("examOutline"),
            QStringLiteral("tPaper"),  QStringLiteral("tPaperQue"), QStringLiteral("tQuePoint")};
}

QStringList createStatements(const Layout& layout)
{
    // $N marks a number column (id, order, flag), $T a text column, $K a key.
    const QString number = layout.types == ColumnTypes::Integer ? QStringLiteral(" INTEGER")
                           : layout.types == ColumnTypes::Text  ? QStringLiteral(" TEXT")
                                                                : QString();
    const QString text = layout.types == ColumnTypes::Untyped ? QString() : QStringLiteral(" TEXT");
    // Only Integer makes the key an INTEGER PRIMARY KEY. Text declares numbers and keys as plain
    // TEXT, so "cateId$K" becomes "cateId TEXT". Untyped leaves every column bare.
    const QString key =
        layout.types == ColumnTypes::Integer ? QStringLiteral(" INTEGER PRIMARY KEY") : number;
    QStringList statements{
        QStringLiteral("CREATE TABLE tCate (cateId$K, cateName$T, faid$N, ord$N)"),
        QStringLiteral(
            "CREATE TABLE tCateList (cateListId$K, cateId$N, queTypeId$N, publicQueText$T)"),
        QStringLiteral(
            "CREATE TABLE tQue (queId$K, cateListId$N, queText$T, answer$T, prompt$T, ord$N, "
            "userStatus$N, userAnswer$T, userFav$N, userNote$T)"),
        QStringLiteral("CREATE TABLE tQueOpt (queId$N, optName$T, optText$T)"),
        QStringLiteral("CREATE TABLE tQueType (queTypeId$K, queTypeName$T)"),
        QStringLiteral("CREATE TABLE examOutline (title$T, content$T)"),
        // Fixed papers (历年真题, 模拟卷): each paper's questions in its order.
        QStringLiteral("CREATE TABLE tPaper (paperId$K, name$T, year$N, unitId$N, minutes$N, "
                       "passScore$N, ord$N)"),
        QStringLiteral("CREATE TABLE tPaperQue (paperId$N, queId$N, ord$N)"),
        // A question's 考点 tags in order; banks made before it have no such table.
        QStringLiteral("CREATE TABLE tQuePoint (queId$N, point$T, ord$N)"),
    };
    // Each replace works in place and returns the same string, so the three calls chain on one
    // statement. With Untyped, all three placeholders become empty.
    for (QString& statement : statements)
        statement.replace(QStringLiteral("$N"), number)
            .replace(QStringLiteral("$T"), text)
            .replace(QStringLiteral("$K"), key);
    if (layout.indexes)
        statements += BankIndexes::statements();
    return statements;
}

} // namespace BankSchema
