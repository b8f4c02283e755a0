#pragma once

// Practice modes, as the home screen's functions choose them, numbered 1–8
// as the practice model has always numbered them.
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

// The mode's number, for log lines and traces.
constexpr int modeNumber(PracticeMode mode)
{
    return static_cast<int>(mode);
}
