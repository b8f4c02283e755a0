/*
 * Implements the shared reading rules for stored paper settings: a count is taken only when it is
 * one to three ASCII digits, and a chapter is left out only when its stored value is non-empty and
 * not "1".
 */
#include "workspace/PaperSettings.h"

namespace PaperSettings {
namespace {

bool leavesOut(const QString& value)
{
    return !value.isEmpty() && value != u"1";
}

} // namespace

int typeCount(const QString& stored)
{
    // "1000" fails on length and "-1" or "2x" in the loop, so toInt never sees a sign or a number
    // above 999.
    if (stored.isEmpty() || stored.size() > 3)
        return 0;
    for (QChar c : stored) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    return stored.toInt();
}

bool chapterChosen(const std::optional<StringDictionary>& selection, const QString& chapterId)
{
    return selection && !leavesOut(selection->value(chapterId));
}

QStringList chaptersLeftOut(const StringDictionary& selection)
{
    QStringList leftOut;
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        if (leavesOut(it.value()))
            leftOut.append(it.key());
    }
    return leftOut;
}

} // namespace PaperSettings
