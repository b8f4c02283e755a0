#include "records/QuestionType.h"

#include "records/DecimalText.h"

#include <array>

namespace {

struct TypeRange {
    qint64 first;
    qint64 last;
    bool sharedStem;
    MarkingKind marking;
    AnswerView view;
};

// Every type a loader draws. Type 5 is objective like its neighbours, so it is
// answered with one option as every objective type outside 3, 4 and 6 is.
// Ids 0 and above 16 are skipped by the loaders and are in no range.
constexpr std::array<TypeRange, 10> kTypeTable{{
    {1, 2, false, MarkingKind::Choices, AnswerView::SingleChoice},
    {3, 4, true, MarkingKind::Choices, AnswerView::MultipleChoice},
    {5, 5, false, MarkingKind::Choices, AnswerView::SingleChoice},
    {6, 6, false, MarkingKind::Choices, AnswerView::MultipleChoice},
    {7, 7, true, MarkingKind::Choices, AnswerView::SingleChoice},
    {8, 9, false, MarkingKind::Unmarked, AnswerView::None},
    {10, 10, false, MarkingKind::Blanks, AnswerView::Blanks},
    {11, 11, false, MarkingKind::Choices, AnswerView::SingleChoice},
    {12, 14, false, MarkingKind::OwnVerdict, AnswerView::Written},
    {15, 16, false, MarkingKind::Unmarked, AnswerView::None},
}};

} // namespace

QuestionTypeTraits questionTypeTraits(qint64 typeId)
{
    for (const TypeRange& range : kTypeTable) {
        if (typeId >= range.first && typeId <= range.last)
            return {true, range.sharedStem, range.marking == MarkingKind::Choices, range.marking,
                    range.view};
    }
    return {};
}

QuestionTypeTraits questionTypeTraits(const QString& typeId)
{
    const qint64 id = integerValue(typeId);
    QuestionTypeTraits traits = questionTypeTraits(id);
    if (traits.view == AnswerView::MultipleChoice && typeId != QString::number(id))
        traits.view = AnswerView::SingleChoice;
    return traits;
}

MarkingKind markingKind(const QString& typeId)
{
    return questionTypeTraits(typeId).marking;
}
