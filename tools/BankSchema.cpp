#include "tools/BankSchema.h"

#include "bank/BankIndexes.h"

namespace BankSchema {

QStringList tableNames()
{
    return {QStringLiteral("tCate"),    QStringLiteral("tCateList"), QStringLiteral("tQue"),
            QStringLiteral("tQueOpt"),  QStringLiteral("tQueType"),  QStringLiteral("examOutline"),
            QStringLiteral("tQuePoint")};
}

QStringList createStatements(const Layout& layout)
{
    // $N marks a number column (id, order, flag), $T a text column, $K a key.
    const QString number = layout.types == ColumnTypes::Integer ? QStringLiteral(" INTEGER")
                           : layout.types == ColumnTypes::Text  ? QStringLiteral(" TEXT")
                                                                : QString();
    const QString text = layout.types == ColumnTypes::Untyped ? QString() : QStringLiteral(" TEXT");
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
        // A question's 考点 tags in order; banks made before it have no such table.
        QStringLiteral("CREATE TABLE tQuePoint (queId$N, point$T, ord$N)"),
    };
    for (QString& statement : statements)
        statement.replace(QStringLiteral("$N"), number)
            .replace(QStringLiteral("$T"), text)
            .replace(QStringLiteral("$K"), key);
    if (layout.indexes)
        statements += BankIndexes::statements();
    return statements;
}

} // namespace BankSchema
