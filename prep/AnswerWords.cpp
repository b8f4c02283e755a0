#include "prep/AnswerWords.h"

namespace AnswerWords {

QString verdictText(AnswerRecord::Verdict verdict)
{
    switch (verdict) {
    case AnswerRecord::Verdict::Right: return QStringLiteral("right");
    case AnswerRecord::Verdict::Wrong: return QStringLiteral("wrong");
    case AnswerRecord::Verdict::NotMarked: break;
    }
    return QStringLiteral("unmarked");
}

std::optional<AnswerRecord::Verdict> verdictOf(const QString& text)
{
    if (text == u"right")
        return AnswerRecord::Verdict::Right;
    if (text == u"wrong")
        return AnswerRecord::Verdict::Wrong;
    if (text == u"unmarked")
        return AnswerRecord::Verdict::NotMarked;
    return std::nullopt;
}

QString sourceText(AnswerRecord::Source source)
{
    switch (source) {
    case AnswerRecord::Source::Mock: return QStringLiteral("mock");
    case AnswerRecord::Source::Review: return QStringLiteral("review");
    case AnswerRecord::Source::Practice: break;
    }
    return QStringLiteral("practice");
}

std::optional<AnswerRecord::Source> sourceOf(const QString& text)
{
    if (text == u"practice")
        return AnswerRecord::Source::Practice;
    if (text == u"mock")
        return AnswerRecord::Source::Mock;
    if (text == u"review")
        return AnswerRecord::Source::Review;
    return std::nullopt;
}

} // namespace AnswerWords
