#pragma once

#include "bank/DAO.h"
#include "records/Question.h"
#include "workspace/DBPathModel.h"

#include <QList>
#include <QSet>
#include <QString>

// The paper of a 全真模考: the saved exam settings when the user saved any,
// otherwise a default drawn from one unit (科目) of the bank, as the real
// exams are taken one unit at a time.
namespace MockPaper {

// A full paper and its time, as the real exams set them per unit.
inline constexpr int kDefaultQuestions = 120;
inline constexpr int kDefaultMinutes = 150;

// A unit (科目): a top-level chapter and every chapter below it.
struct Unit {
    QString id;
    QString name;
    QSet<QString> chapterIds;

    bool operator==(const Unit&) const = default;
};

// The units of a chapter outline in its order: each chapter whose parent is
// "0", empty or no chapter of the outline, with the chapters below it.
QList<Unit> units(const QList<ChapterNode>& outline);

// The time of a paper of questions when a full paper gets fullMinutes: its
// share, rounded up to a whole minute, and fullMinutes for a full or larger one.
int minutesFor(int fullMinutes, int questions);

// One objective question type as the bank holds it; a shared-stem type is
// drawn by the group.
using TypeStock = TypeCount;

// The type settings of the default paper: every objective type in the
// proportion the bank holds it (largest remainders first), total questions in
// all, or every question when the bank holds fewer. Shared-stem types are
// given in groups, as the exam settings count them, at least one group for a
// type that has a share.
StringDictionary defaultTypeSettings(const QList<TypeStock>& stock, int total = kDefaultQuestions);

// The objective types of the open bank in the chapters whose setting is not
// "0", and every chapter id in it (all "1").
QList<TypeStock> objectiveStock(DAO& dao, const StringDictionary& chapters = {});
StringDictionary allChapters(DAO& dao);
// Every chapter id of the bank, "1" for those of unit and "0" for the rest.
StringDictionary chaptersOf(DAO& dao, const Unit& unit);

struct Settings {
    StringDictionary chapters;
    StringDictionary types;
    bool saved = false; // from the user's exam settings
    Unit unit;          // the unit drawn from; none: the whole bank
    // Counts were saved but no chapter was chosen: the default paper stands in.
    bool noChapterChosen = false;
};

// The saved exam settings of the current bank as the settings file holds them.
struct SavedSettings {
    std::optional<StringDictionary> types;
    std::optional<StringDictionary> chapters;
};
SavedSettings savedSettings(DBPathModel& settings);

// Whether the saved exam settings give counts and at least one chapter, so
// that they make the paper.
bool makesPaper(const SavedSettings& saved);

// The saved exam settings when they make the paper, or the default paper of
// unit (the whole bank when unit has no id): each objective type in the
// proportion the unit holds it. Reads the bank: any thread.
Settings settingsFor(const SavedSettings& saved, DAO& dao, const Unit& unit = {});

// Draws the paper; only objective questions take part, since only they are
// marked by comparing answers. Numbered in display groups in the order drawn.
QList<QuestionPtr> draw(DAO& dao, const Settings& settings);

// A fixed paper of the bank (历年真题, 模拟卷) as published: its objective
// questions in its order, numbered in display groups. Reads the bank: any thread.
QList<QuestionPtr> fixedPaper(DAO& dao, const FixedPaper& paper);
// Its time in minutes and pass line in points for a paper of so many
// questions: its own when the bank gives them, else a drawn paper's defaults
// (kDefaultMinutes scaled to its length, passPercent of one point a question).
int fixedMinutes(const FixedPaper& paper, int questions);
int fixedPassScore(const FixedPaper& paper, int questions, int passPercent);

} // namespace MockPaper
