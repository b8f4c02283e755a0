#pragma once

#include "bank/DAO.h"
#include "records/Question.h"
#include "workspace/DBPathModel.h"

#include <QList>
#include <QString>

// The paper of a 全真模考: the saved exam settings when the user saved any,
// otherwise a default drawn from the whole bank.
namespace MockPaper {

inline constexpr int kDefaultQuestions = 100;

// One objective question type as the bank holds it; a shared-stem type is
// drawn by the group.
using TypeStock = TypeCount;

// The type settings of the default paper: every objective type in the
// proportion the bank holds it (largest remainders first), total questions in
// all, or every question when the bank holds fewer. Shared-stem types are
// given in groups, as the exam settings count them, at least one group for a
// type that has a share.
StringDictionary defaultTypeSettings(const QList<TypeStock>& stock, int total = kDefaultQuestions);

// The objective types of the open bank, and every chapter id in it (all "1").
QList<TypeStock> objectiveStock(DAO& dao);
StringDictionary allChapters(DAO& dao);

struct Settings {
    StringDictionary chapters;
    StringDictionary types;
    bool saved = false; // from the user's exam settings
    // Counts were saved but no chapter was chosen: the default paper stands in.
    bool noChapterChosen = false;
};

// The saved exam settings of the current bank as the settings file holds them.
struct SavedSettings {
    std::optional<StringDictionary> types;
    std::optional<StringDictionary> chapters;
};
SavedSettings savedSettings(DBPathModel& settings);

// The saved exam settings when they give counts and at least one chapter,
// or the default paper (which reads the bank: any thread).
Settings settingsFor(const SavedSettings& saved, DAO& dao);

// Draws the paper; only objective questions take part, since only they are
// marked by comparing answers. Numbered in display groups in the order drawn.
QList<QuestionPtr> draw(DAO& dao, const Settings& settings);

} // namespace MockPaper
