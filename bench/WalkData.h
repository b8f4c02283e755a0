#pragma once

#include "tools/BankSchema.h"

#include <QString>

#include <optional>

// The bank and the user's data a window walk runs on. They are made by child
// processes of the benchmark, so that making them leaves nothing in the
// memory of the process that is measured.
namespace WalkData {

struct Flavour {
    const char* name;
    BankSchema::Layout layout;
};
// Typed columns with indexes, as our own banks; untyped without indexes, as publishers make them.
inline const Flavour kFlavours[] = {
    {"typed", {BankSchema::ColumnTypes::Integer, true}},
    {"untyped", {BankSchema::ColumnTypes::Untyped, false}},
};

// Questions in the bank: ORVANE_WINDOW_BENCH_QUESTIONS, 200,000 by default.
int questionCount();

// The generated bank of flavour, made on first use; kept in the folder
// ORVANE_WINDOW_BENCH_BANKS between runs when that is set.
QString bankFile(const Flavour& flavour);

// Into the store of user, for the bank installed in folder: a year's log of
// 100,000 answers up to the day before yesterday, then yesterday's wrong
// answers to as many questions as make about 20,000 due today. Builds the
// bank's search index.
void writeUserData(const QString& user, const QString& folder);

// The job of a child process when argv names one; its exit code.
std::optional<int> runChildJob(int argc, char** argv);

} // namespace WalkData
