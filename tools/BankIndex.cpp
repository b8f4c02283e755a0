/*
 * Builds the lookups once from the content and keeps every list in table order, except 考点, which
 * are then sorted by numeric ord.
 */
#include "tools/BankIndex.h"

#include <algorithm>

BankIndex::BankIndex(const BankContent& content)
{
    for (const TypeRow& type : content.types)
        typeNames.insert(type.queTypeId, type.queTypeName);
    for (const ChapterRow& chapter : content.chapters) {
        chapterIds.insert(chapter.cateId);
        children[chapter.faid].append(&chapter);
    }
    for (const GroupRow& group : content.groups)
        groups[group.cateId].append(&group);
    for (const QuestionRow& question : content.questions)
        questions[question.cateListId].append(&question);
    for (const OptionRow& option : content.options)
        options[option.queId].append(&option);
    for (const PointRow& point : content.points)
        points[point.queId].append(&point);
    // The sort is stable, so 考点 whose ords are equal, or are not numbers and so read as 0, keep
    // their table order.
    for (QList<const PointRow*>& tags : points)
        std::stable_sort(tags.begin(), tags.end(), [](const PointRow* a, const PointRow* b) {
            return a->ord.toLongLong() < b->ord.toLongLong();
        });
}
