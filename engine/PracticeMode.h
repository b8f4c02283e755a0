#pragma once

// Practice modes, as the home screen's functions choose them. The values are
// the mode numbers the bank queries and the settings file speak.
enum class PracticeMode : int {
    None = 0,
    ChapterPractice = 1,
    Favourites = 2,
    WrongQuestions = 3,
    LearningRecord = 4,
    RandomPractice = 5,
    MockExam = 6,
    Statistics = 7,
    Notes = 8,
};

// The mode number the bank's loaders and counting queries take.
constexpr int modeNumber(PracticeMode mode)
{
    return static_cast<int>(mode);
}
