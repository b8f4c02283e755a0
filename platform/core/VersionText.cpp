#include "platform/core/VersionText.h"

#include <QRegularExpression>

#include <algorithm>

namespace VersionText {
namespace {

// A number without its leading zeros, so that comparing lengths, then
// digits, compares values of any size.
QStringView significant(QStringView number)
{
    while (number.size() > 1 && number.front() == u'0')
        number = number.mid(1);
    return number;
}

int compareNumbers(QStringView a, QStringView b)
{
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool isValid(const QString& version)
{
    static const QRegularExpression digitsAndDots(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return version.size() <= kMaxLength && digitsAndDots.match(version).hasMatch();
}

bool isNewer(const QString& a, const QString& b)
{
    if (!isValid(a) || !isValid(b))
        return false;
    const QList<QStringView> left = QStringView(a).split(u'.');
    const QList<QStringView> right = QStringView(b).split(u'.');
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        // A missing part counts as 0: "1" and "1.0" are the same version.
        const int order = compareNumbers(i < left.size() ? left.at(i) : u"0",
                                         i < right.size() ? right.at(i) : u"0");
        if (order != 0)
            return order > 0;
    }
    return false;
}

} // namespace VersionText
