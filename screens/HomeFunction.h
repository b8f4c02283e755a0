#pragma once

#include <array>

// The nine study functions of the home grid, in grid order (left to right,
// top to bottom). Each value is its button's tag: 100 plus its place.
enum class HomeFunction {
    ChapterPractice = 100, // 习题集
    MockExam,              // 模拟考试
    ExamGuide,             // 考试指南
    RandomPractice,        // 随机练习
    Favourites,            // 收藏
    Notes,                 // 我的笔记
    WrongQuestions,        // 错题
    LearningRecord,        // 学习记录
    Statistics,            // 统计分析
};

inline constexpr std::array kHomeFunctions{
    HomeFunction::ChapterPractice, HomeFunction::MockExam,       HomeFunction::ExamGuide,
    HomeFunction::RandomPractice,  HomeFunction::Favourites,     HomeFunction::Notes,
    HomeFunction::WrongQuestions,  HomeFunction::LearningRecord, HomeFunction::Statistics,
};

// The function's place in the grid, from 0.
constexpr int gridPlace(HomeFunction function)
{
    return int(function) - int(HomeFunction::ChapterPractice);
}
