// The start of a 全真模考 on a bank of three units (科目): the units to choose
// from, each paper drawn from the unit pressed, and its share of the time.
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "shell/Theme.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"

#include <QApplication>
#include <QPushButton>

namespace {

class UnitPaperScreenTest : public PrepScreenTest {
protected:
    BankContent bank() const override { return unitsBank(6, 2); }

    // Waits for the draw of the given unit to land on the start screen.
    static bool drawnFor(MockExamStartViewController* start, const QString& unitId)
    {
        for (int wait = 0; wait < 300; ++wait) {
            if (!start->paper().isEmpty() && start->unit().id == unitId)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    MockExamStartViewController* openStart()
    {
        openPrepTab();
        tap(m_home->prepPage()->mockExamButton());
        QCoreApplication::processEvents();
        return qobject_cast<MockExamStartViewController*>(top());
    }
    static QSet<int> unitsOf(const QList<QuestionPtr>& paper)
    {
        QSet<int> units;
        for (const QuestionPtr& question : paper)
            units.insert(question->medicalId.toInt() / 1000);
        return units;
    }
};

TEST_F(UnitPaperScreenTest, PressingAUnitDrawsItsPaperInItsShareOfTheTime)
{
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("1"))) << "the first unit is drawn at first";
    const QList<QPushButton*> units = start->unitButtons();
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0]->text(), QStringLiteral("药学专业知识（一）"));
    EXPECT_EQ(units[2]->text(), QStringLiteral("综合知识与技能"));
    EXPECT_EQ(unitsOf(start->paper()), QSet<int>{1});
    EXPECT_EQ(start->sourceLabel()->text(),
              QStringLiteral("默认试卷：药学专业知识（一），各题型按本科目比例"));
    // Eight questions of a 120-question, 150-minute paper get 10 minutes.
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共8题 · 限时10分钟 · 满分8分 · 及格线5分"));

    tap(units[1]);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("2")));
    EXPECT_EQ(unitsOf(start->paper()), QSet<int>{2});
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共5题 · 限时7分钟 · 满分5分 · 及格线3分"));
    EXPECT_EQ(start->sourceLabel()->text(),
              QStringLiteral("默认试卷：药学专业知识（二），各题型按本科目比例"));
    EXPECT_EQ(units[1]->accessibleDescription(), QStringLiteral("已选择"));
    EXPECT_TRUE(units[0]->accessibleDescription().isEmpty());
    screenshot(QStringLiteral("exam-start-units.png"));

    // Each press draws afresh; the paper on show is the last unit's.
    tap(units[0]);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("1")));
    tap(units[2]);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("3")));
    QTest::qWait(100);
    EXPECT_EQ(start->unit().id, QStringLiteral("3"));
    EXPECT_EQ(unitsOf(start->paper()), QSet<int>{3});

    tap(start->startButton());
    QCoreApplication::processEvents();
    auto* exam = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(exam);
    EXPECT_EQ(exam->countdownLabel()->text(), QStringLiteral("05:00"));
    const std::optional<OpenPaper> underWay = m_store->openPaper(subject());
    ASSERT_TRUE(underWay);
    EXPECT_EQ(underWay->unitId, QStringLiteral("3"));
    EXPECT_EQ(underWay->unitName, QStringLiteral("综合知识与技能"));
    EXPECT_EQ(underWay->timeLimit, 5 * 60);
}

// At night the chosen unit is filled in the night's action colour and the
// others take the night's cards; Tab reaches a unit and Space chooses it.
TEST_F(UnitPaperScreenTest, AtNightTheUnitsAreDarkAndTheKeysChooseOne)
{
    m_app.setIsNightOn(true);
    const Palette& night = Theme::night();
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("1")));
    const QList<QPushButton*> units = start->unitButtons();
    ASSERT_EQ(units.size(), 3);
    const auto fill = [](QPushButton* button) {
        return button->grab().toImage().pixelColor(8, button->height() / 2);
    };
    EXPECT_EQ(fill(units[0]), night.action);
    EXPECT_EQ(fill(units[1]), night.background);
    screenshot(QStringLiteral("exam-start-units-night.png"));

    for (int press = 0; press < 10 && QApplication::focusWidget() != units[2]; ++press)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), units[2]) << "Tab reaches the last unit";
    key(Qt::Key_Space);
    ASSERT_TRUE(drawnFor(start, QStringLiteral("3")));
    EXPECT_EQ(unitsOf(start->paper()), QSet<int>{3});
    EXPECT_EQ(fill(units[2]), night.action);
    EXPECT_EQ(fill(units[0]), night.background);
}

} // namespace
