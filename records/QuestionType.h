#pragma once

#include <QString>

// How a question type's answers are judged.
enum class MarkingKind {
    Choices,    // objective types: the normalised answers compared letter for letter
    Blanks,     // fill in the blanks: blank by blank against the key (BlankMarking)
    OwnVerdict, // written answers: the candidate judges against the reference answer
    Unmarked,   // every other type counts as right
};

// The answer view a question type is shown in.
enum class AnswerView {
    None,           // no view of its own: a screen shows it in the view it showed last
    SingleChoice,   // option rows, one ticked at a time
    MultipleChoice, // option rows, any number ticked
    Blanks,         // one field per blank of the key
    Written,        // one text area
};

// What a question type id means, from one table.
struct QuestionTypeTraits {
    bool loaded = false;     // drawn by the chapter loader and the mock paper's group draw
    bool sharedStem = false; // questionText holds the group's shared text
    bool objective = false;  // machine-marked by comparing answers (MarkingKind::Choices)
    MarkingKind marking = MarkingKind::Unmarked;
    AnswerView view = AnswerView::None;
};

// Traits of a type id; ids outside the known table are neither loaded nor
// marked, and have no view.
QuestionTypeTraits questionTypeTraits(qint64 typeId);

// The same for a type id held as text (text that is not a number reads as 0).
// Several options may be ticked only when the text is the id's plain decimal
// form: "03" is read as 3 but keeps to one option.
QuestionTypeTraits questionTypeTraits(const QString& typeId);

// How answers of the type are judged.
MarkingKind markingKind(const QString& typeId);
