#pragma once

#include "bank/DatabaseManager.h"
#include "prep/ErrorBookFilter.h"
#include "records/CategoryDTO.h"
#include "records/PracticeMode.h"

#include <QList>

// The counts a chapter list shows in a practice mode, read from a
// bank into fresh records (the list's own records are not touched), so that
// they can be read on any thread while the list stays on screen.
namespace ChapterCounts {

// Copies of the chapters (id and name) with the mode's counts filled in. A
// chapter whose count could not be read is counted by loading its questions.
// The wrong questions are counted as errorBook shows them, when given.
QList<CategoryDTOPtr> read(DatabaseManager& bank, const QList<CategoryDTOPtr>& chapters,
                           PracticeMode mode, const ErrorBookSelection* errorBook = nullptr);

// Moves the counts of counted into chapters, record by record.
void apply(const QList<CategoryDTOPtr>& counted, const QList<CategoryDTOPtr>& chapters);

} // namespace ChapterCounts
