/*
 * Reads userStatus by its integer value. It maps that value to an answer-card state and builds SQL
 * conditions that compare the column the same way.
 */
#include "bank/UserStatus.h"

#include "records/DecimalText.h"

namespace UserStatus {
namespace {

constexpr qint64 kWrong = 1;
constexpr qint64 kRight = 2;

QString integerOf(const QString& column)
{
    return QStringLiteral("cast(%1 as integer)").arg(column);
}

} // namespace

AnswerCardState stateOf(const QString& stored)
{
    switch (integerValue(stored)) {
    case kWrong: return AnswerCardState::Wrong;
    case kRight: return AnswerCardState::Right;
    default: return AnswerCardState::NotDone;
    }
}

QString textFor(bool right)
{
    return QString::number(right ? kRight : kWrong);
}

QString isWrong(const QString& column)
{
    return QStringLiteral("%1 = %2").arg(integerOf(column)).arg(kWrong);
}

QString isDone(const QString& column)
{
    return QStringLiteral("%1 in (%2, %3)").arg(integerOf(column)).arg(kWrong).arg(kRight);
}

QString isNotMarked(const QString& column)
{
    // Needs the NULL test because casting NULL gives NULL, and "not NULL in (...)" is NULL, which
    // would drop the row. For example, "c.userStatus" gives "(c.userStatus is null or not
    // cast(c.userStatus as integer) in (1, 2))".
    return QStringLiteral("(%1 is null or not %2)").arg(column, isDone(column));
}

} // namespace UserStatus
