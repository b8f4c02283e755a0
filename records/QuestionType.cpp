#include "records/QuestionType.h"

#include "records/DecimalText.h"

#include <array>

namespace {

struct TypeRange {
    qint64 first;
    qint64 last;
    QuestionTypeTraits traits;
};

// Type ids 0 and above 16 are skipped by the loaders and are in no range.
constexpr std::array<TypeRange, 7> kTypeTable{{
    {1, 2, {true, false, true}},
    {3, 4, {true, true, true}},
    {5, 6, {true, false, true}},
    {7, 7, {true, true, true}},
    {8, 10, {true, false, false}},
    {11, 11, {true, false, true}},
    {12, 16, {true, false, false}},
}};

} // namespace

QuestionTypeTraits questionTypeTraits(qint64 typeId)
{
    for (const TypeRange& range : kTypeTable) {
        if (typeId >= range.first && typeId <= range.last)
            return range.traits;
    }
    return {};
}

QuestionTypeTraits questionTypeTraits(const QString& typeId)
{
    return questionTypeTraits(integerValue(typeId));
}
