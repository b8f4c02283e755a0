#pragma once

#include "prep/ReviewRecords.h"

#include <QString>

#include <optional>

// An answer's verdict and where it was given, in the words the user's store
// keeps and sync changes carry.
namespace AnswerWords {

QString verdictText(AnswerRecord::Verdict verdict);
// Nothing for words no version writes.
std::optional<AnswerRecord::Verdict> verdictOf(const QString& text);

QString sourceText(AnswerRecord::Source source);
std::optional<AnswerRecord::Source> sourceOf(const QString& text);

} // namespace AnswerWords
