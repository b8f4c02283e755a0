#pragma once

#include <QString>

// What a question type id means to the engine.
struct QuestionTypeTraits {
    bool loaded = false;     // drawn by the chapter loader and the mock paper's group draw
    bool sharedStem = false; // questionText holds the group's shared text
    bool objective = false;  // machine-marked by comparing answers
};

// Traits of a type id; ids outside the known table are neither loaded nor marked.
QuestionTypeTraits questionTypeTraits(qint64 typeId);

// The same for a type id held as text (text that is not a number reads as 0).
QuestionTypeTraits questionTypeTraits(const QString& typeId);
