#include "sync/NoteVersions.h"

#include <gtest/gtest.h>

namespace {

const QString kHere = QStringLiteral("here");
const QDateTime kNow = QDateTime(QDate(2026, 12, 14), QTime(20, 40), Qt::UTC);

SyncChange note(const QString& question, const QString& text, qint64 time,
                const QString& device = QStringLiteral("away"))
{
    return {device + QLatin1Char(':') + QString::number(time),
            {time, device, time},
            QStringLiteral("note"),
            question,
            text};
}

struct SetAsideCase {
    const char* name;
    QHash<QString, NoteVersions::Held> held;
    QList<SyncChange> page;
    QList<SyncChange> later; // what of the page beats what is held
    QList<NoteVersion> expected;
};

class NoteVersionsTest : public ::testing::TestWithParam<SetAsideCase> {};

TEST_P(NoteVersionsTest, NoTextEitherDeviceWroteIsLeftBehindUnkept)
{
    const SetAsideCase& test = GetParam();
    EXPECT_EQ(NoteVersions::setAside(test.page, test.later, test.held, kHere, kNow), test.expected);
}

const SyncChange kTheirs = note(QStringLiteral("7"), QStringLiteral("他处：舌红少苔"), 2000);
const SyncStamp kMine{500, kHere, 3};

QHash<QString, NoteVersions::Held> holding(const QString& text,
                                           std::optional<SyncStamp> stamp = kMine)
{
    return {{QStringLiteral("7"), {text, stamp}}};
}

INSTANTIATE_TEST_SUITE_P(
    Pages, NoteVersionsTest,
    ::testing::Values(
        SetAsideCase{"theirsWinsMineIsKept",
                     holding(QStringLiteral("本机：阴虚")),
                     {kTheirs},
                     {kTheirs},
                     {{QStringLiteral("7"), QStringLiteral("本机：阴虚"), 500, kNow}}},
        SetAsideCase{"mineWinsTheirsIsKept",
                     holding(QStringLiteral("本机：阴虚")),
                     {kTheirs},
                     {},
                     {{QStringLiteral("7"), QStringLiteral("他处：舌红少苔"), 2000, kNow}}},
        SetAsideCase{"theSameTextOnBothIsNoLoss",
                     holding(QStringLiteral("他处：舌红少苔")),
                     {kTheirs},
                     {kTheirs},
                     {}},
        SetAsideCase{"aNoteNewHereLosesNothing", {}, {kTheirs}, {kTheirs}, {}},
        SetAsideCase{"aClearedNoteKeepsTheTextItReplaced",
                     holding(QStringLiteral("本机：阴虚")),
                     {note(QStringLiteral("7"), QString(), 2000)},
                     {note(QStringLiteral("7"), QString(), 2000)},
                     {{QStringLiteral("7"), QStringLiteral("本机：阴虚"), 500, kNow}}},
        SetAsideCase{"aNoteHeldWithoutAStampIsKept",
                     holding(QStringLiteral("同步前的笔记"), std::nullopt),
                     {kTheirs},
                     {kTheirs},
                     {{QStringLiteral("7"), QStringLiteral("同步前的笔记"), 0, kNow}}},
        SetAsideCase{
            "aTextFromElsewhereReplacedByALaterOneIsProgress",
            holding(QStringLiteral("他处第一版"), SyncStamp{1000, QStringLiteral("away"), 1}),
            {kTheirs},
            {kTheirs},
            {}},
        SetAsideCase{"myOwnChangeComingBackIsNoLoss",
                     holding(QStringLiteral("本机改过的")),
                     {note(QStringLiteral("7"), QStringLiteral("本机改前的"), 400, kHere)},
                     {},
                     {}},
        SetAsideCase{"twoOtherDevicesInOnePageLeaveTheEarlierTextOnce",
                     {},
                     {note(QStringLiteral("7"), QStringLiteral("甲"), 1000, QStringLiteral("a")),
                      note(QStringLiteral("7"), QStringLiteral("乙"), 2000, QStringLiteral("b")),
                      note(QStringLiteral("7"), QStringLiteral("甲"), 1000, QStringLiteral("a"))},
                     {note(QStringLiteral("7"), QStringLiteral("乙"), 2000, QStringLiteral("b"))},
                     {{QStringLiteral("7"), QStringLiteral("甲"), 1000, kNow}}},
        SetAsideCase{"otherFieldsAndOtherQuestionsAreLeftAlone",
                     {{QStringLiteral("8"), {QStringLiteral("别的题"), kMine}}},
                     {SyncChange{QStringLiteral("away:1"),
                                 {1, QStringLiteral("away"), 1},
                                 QStringLiteral("favourite"),
                                 QStringLiteral("8"),
                                 QStringLiteral("1")}},
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<SetAsideCase>& info) { return info.param.name; });

} // namespace
