#include "shell/InterfaceScale.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int availableHeight;
    int percent;
};

// 568-point window, 80 % of the screen's available height.
TEST(InterfaceScaleTest, TheFirstStartTakesTheLargestStepThatFitsFourFifthsOfTheScreen)
{
    const FitCase cases[] = {
        {0, 100},    // no screen measured
        {600, 100},  // 480 available: even 100 % does not fit, and 100 % is the least
        {710, 100},  // 568 available: 125 % needs 710
        {888, 125},  // 710.4 available
        {887, 100},  // 709.6 available: 125 % misses by less than a point
        {1065, 150}, // 852 available, exactly 568 × 1.5: fits
        {1064, 125}, // 851.2 available
        {1040, 125}, // a 1920 × 1080 desktop less its panel
        {1440, 200}, // 1152 available, 568 × 2 = 1136
        {2160, 300}, // 1728 available, 568 × 3 = 1704
        {4320, 300}, // an 8K screen stays at the largest step
        {1846, 250}, // 1476.8 available: room for 260 %, but steps are of 25
        {1775, 250}, // 1420 available = 568 × 2.5
        {1774, 225},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(InterfaceScale::fittingPercent(568, c.availableHeight), c.percent)
            << "screen " << c.availableHeight;
}

// A 568-point window and its frame on the screen's available height.
TEST(InterfaceScaleTest, TheOfferedStepsAreTheOnesWhoseWindowFitsTheScreen)
{
    const struct {
        InterfaceScale::Room room;
        int largest;
    } cases[] = {
        {{700, 32}, 100},  // a laptop: 125 % needs 710 and the bar
        {{700, 4}, 100},   // even without a bar
        {{600, 32}, 100},  // 568 + 32 exactly
        {{599, 32}, 100},  // nothing fits: the smallest step all the same
        {{1168, 32}, 200}, // 1136 + 32 exactly
        {{1167, 32}, 175}, //
        {{1040, 32}, 175}, // 1920 × 1080 less a panel
        {{1736, 32}, 300}, // 1704 + 32
        {{4000, 32}, 300}, // never past the last step
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterfaceScale::largestFitting(568, c.room), c.largest)
            << c.room.availableHeight << " less " << c.room.frameHeight;
        EXPECT_TRUE(InterfaceScale::fits(568, c.largest, c.room) || c.largest == 100);
        EXPECT_FALSE(c.largest < 300 && InterfaceScale::fits(568, c.largest + 25, c.room));
    }
}

TEST(InterfaceScaleTest, OnlyStepsAreKept)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("orvane.ini"));
    EXPECT_FALSE(InterfaceScale::storedPercent(file)) << "nothing kept yet";
    const struct {
        QVariant kept;
        std::optional<int> read;
    } cases[] = {
        {100, 100}, {175, 175}, {300, 300}, {QStringLiteral("200"), 200}, {75, {}}, {110, {}},
        {325, {}},  {0, {}},    {-100, {}}, {QStringLiteral("abc"), {}}};
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat)
            .setValue(QStringLiteral("interface/scalePercent"), c.kept);
        EXPECT_EQ(InterfaceScale::storedPercent(file), c.read) << c.kept.toString().toStdString();
    }
    InterfaceScale::storePercent(file, 250);
    EXPECT_EQ(InterfaceScale::storedPercent(file), 250);
}

// The real start-up path in a process of its own, started twice on one home folder.
class InterfaceScaleStartTest : public ::testing::Test {
protected:
    QString run(const QStringList& arguments, const QString& ownFactor = {})
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVANE_HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + screenFile());
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!ownFactor.isEmpty())
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), ownFactor);
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(INTERFACE_SCALE_PROBE), arguments);
        EXPECT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }

    std::optional<int> kept() const
    {
        return InterfaceScale::storedPercent(
            QDir(m_home.path()).filePath(QStringLiteral("Library/Preferences/orvane.ini")));
    }

    // One 1920 × 1200 screen: 960 points for the window, so a first start takes 150 %.
    QString screenFile()
    {
        const QString path = QDir(m_home.path()).filePath(QStringLiteral("screens.json"));
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 1920,
                "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        return path;
    }

    QTemporaryDir m_home;
};

TEST_F(InterfaceScaleStartTest, TheFirstStartMeasuresTheScreenAndKeepsTheStep)
{
    EXPECT_EQ(run({}), u"dpr=1.5 native=480x852 inherited=0");
    EXPECT_EQ(kept(), 150);
}

TEST_F(InterfaceScaleStartTest, AChoiceTakesEffectAtTheNextStart)
{
    EXPECT_EQ(run({QStringLiteral("--keep"), QStringLiteral("200")}),
              u"dpr=1.5 native=480x852 inherited=0");
    EXPECT_EQ(kept(), 200);
    EXPECT_EQ(run({}), u"dpr=2 native=640x1136 inherited=0");
    EXPECT_EQ(run({QStringLiteral("--keep"), QStringLiteral("100")}),
              u"dpr=2 native=640x1136 inherited=0");
    EXPECT_EQ(run({}), u"dpr=1 native=320x568 inherited=0");
}

TEST_F(InterfaceScaleStartTest, TheUsersOwnFactorWinsAndTheKeptChoiceStays)
{
    run({QStringLiteral("--keep"), QStringLiteral("175")});
    EXPECT_EQ(run({}, QStringLiteral("1.25")), u"dpr=1.25 native=400x710 inherited=1");
    EXPECT_EQ(kept(), 175);
    EXPECT_EQ(run({}), u"dpr=1.75 native=560x994 inherited=0");
}

// 250 % needs 1420 pixels and a title bar; the screen has 1200: this run takes
// 200 % (1136 and the bar), says so once, and 250 % stays kept for a taller screen.
TEST_F(InterfaceScaleStartTest, AKeptStepThatNoLongerFitsGivesWayForTheRun)
{
    run({QStringLiteral("--keep"), QStringLiteral("250")});
    EXPECT_EQ(run({}), u"dpr=2 native=640x1136 inherited=0\n"
                       u"notice=界面缩放250%时窗口高于这块屏幕，本次以200%显示");
    EXPECT_EQ(kept(), 250);
    // A user's own factor is theirs: never set aside.
    EXPECT_EQ(run({}, QStringLiteral("2.5")), u"dpr=2.5 native=800x1420 inherited=1");
}

} // namespace
