#include "tools/BankIndex.h"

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
}
