#pragma once

#include "workspace/DBPathModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the stored mock-paper settings read. The settings screens and the
// paper draw share these rules, so that what a screen shows is what a paper
// draws, whatever the settings file holds.
namespace PaperSettings {

// The largest count of one type a paper takes (a count field holds three digits).
constexpr int kMaxCount = 999;

// A stored count as a number: "0" to "999" as written; anything else (empty,
// "-1", "2x", "1000") reads as 0, so the type draws nothing.
int typeCount(const QString& stored);

// Whether a chapter is ticked, given the saved chapter selection: with none
// saved no chapter is; once one was saved, every chapter is unless its value
// is other than empty or "1" (a chapter new to the bank is ticked).
bool chapterChosen(const std::optional<StringDictionary>& selection, const QString& chapterId);

// The chapters a saved selection leaves out: those whose value is other than empty or "1".
QStringList chaptersLeftOut(const StringDictionary& selection);

} // namespace PaperSettings
