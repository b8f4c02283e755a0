// A bank's fixed papers (历年真题, 模拟卷) on the 全真模考 start screen: listed
// by unit and year beside the drawn paper, and one taken as published (its
// order, time and pass line) through a restart, the hand-in and the report.
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"

#include <QApplication>

#include <QPushButton>

namespace {

const QStringList kPastPaper{QStringLiteral("3002"), QStringLiteral("3000"), QStringLiteral("3003"),
                             QStringLiteral("3001")};

class FixedPaperScreenTest : public PrepScreenTest {
protected:
    // The units bank with two past papers of its third unit and a mock paper
    // of the whole bank that gives no time or pass line and names an essay.
    BankContent bank() const override
    {
        BankContent content = unitsBank(6, 2);
        content.papers = {
            {QStringLiteral("6"), QStringLiteral("押题卷"), QStringLiteral("2022"),
             QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("2"), QStringLiteral("1")},
            {QStringLiteral("5"), QStringLiteral("2023年真题"), QStringLiteral("2023"),
             QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("3"), QStringLiteral("2")},
            {QStringLiteral("7"), QStringLiteral("模拟卷一"), QString(), QString(), QString(),
             QString(), QStringLiteral("3")},
        };
        const auto add = [&](const char* paper, const QStringList& ids) {
            for (qsizetype i = 0; i < ids.size(); ++i)
                content.paperQuestions.push_back(
                    {QString::fromLatin1(paper), ids.at(i), QString::number(i + 1)});
        };
        add("6", {QStringLiteral("3000"), QStringLiteral("3001")});
        add("5", kPastPaper);
        add("7", {QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("1008"),
                  QStringLiteral("3000")});
        return content;
    }

    MockExamStartViewController* openStart()
    {
        openPrepTab();
        tap(m_home->prepPage()->mockExamButton());
        QCoreApplication::processEvents();
        auto* start = qobject_cast<MockExamStartViewController*>(top());
        EXPECT_TRUE(start && landed(start, [start] { return !start->fixedPapers()->isEmpty(); }));
        return start;
    }
    static bool landed(MockExamStartViewController* start, const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return !start->paper().isEmpty() && done(); }, 5000);
    }
    static QStringList idsOf(const QList<QuestionPtr>& paper)
    {
        QStringList ids;
        for (const QuestionPtr& question : paper)
            ids.append(question->medicalId);
        return ids;
    }
    // Presses 交卷 and confirms; the report once it is on top.
    PaperReportViewController* handIn(TimedExamViewController* exam)
    {
        tap(exam->handInButton());
        if (!alertMessage().isEmpty())
            pressAlertButton(1);
        PaperReportViewController* report = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (report = qobject_cast<PaperReportViewController*>(top())) != nullptr; },
            5000))
            << "the report comes up";
        return report;
    }
};

TEST_F(FixedPaperScreenTest, PapersAreListedByUnitAndYearAndShowTheirOwnTimeAndPassLine)
{
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    FixedPaperList* list = start->fixedPapers();
    const QList<QPushButton*> papers = list->paperButtons();
    ASSERT_EQ(papers.size(), 3);
    // The third unit's papers, newest first, then the whole bank's.
    // A name that gives its year is shown as it is; another is led by its year.
    EXPECT_EQ(papers[0]->text(), QStringLiteral("2023年真题"));
    EXPECT_EQ(papers[1]->text(), QStringLiteral("2022年　押题卷"));
    EXPECT_EQ(papers[2]->text(), QStringLiteral("模拟卷一"));
    EXPECT_EQ(list->drawnButton()->accessibleDescription(), QStringLiteral("已选择"));
    EXPECT_TRUE(start->moreMinutesButton()->isVisible());

    tap(papers[2]);
    ASSERT_TRUE(landed(start, [start] { return start->paper().size() == 3; }));
    EXPECT_EQ(idsOf(start->paper()),
              (QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000")}))
        << "the essay, which no marked paper takes, is left out";
    // No time or pass line of its own: three questions' share of 150 minutes, 60%.
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共3题 · 限时4分钟 · 满分3分 · 及格线2分"));

    tap(list->drawnButton());
    ASSERT_TRUE(landed(start, [start] { return start->unit().id == u"1"; }));
    EXPECT_TRUE(start->moreMinutesButton()->isVisible());
    EXPECT_EQ(start->sourceLabel()->text(),
              QStringLiteral("默认试卷：药学专业知识（一），各题型按本科目比例"));

    tap(papers[0]);
    ASSERT_TRUE(landed(start, [start] { return start->paper().size() == 4; }));
    EXPECT_EQ(idsOf(start->paper()), kPastPaper) << "in the paper's order";
    EXPECT_EQ(start->summaryLabel()->text(),
              QStringLiteral("共4题 · 限时40分钟 · 满分4分 · 及格线3分"));
    EXPECT_EQ(start->sourceLabel()->text(),
              QStringLiteral("2023年真题：按原卷的题序、限时和及格线"));
    EXPECT_FALSE(start->moreMinutesButton()->isVisible()) << "its time is its own";
    EXPECT_EQ(papers[0]->accessibleDescription(), QStringLiteral("已选择"));
    EXPECT_TRUE(list->drawnButton()->accessibleDescription().isEmpty());
    screenshot(QStringLiteral("exam-start-fixed-paper.png"));
}

TEST_F(FixedPaperScreenTest, AFixedPaperIsTakenAsPublishedThroughARestartToItsReport)
{
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    tap(start->fixedPapers()->paperButtons().at(0));
    ASSERT_TRUE(landed(start, [start] { return start->paper().size() == 4; }));
    tap(start->startButton());
    QCoreApplication::processEvents();
    auto* exam = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(exam);
    EXPECT_EQ(exam->countdownLabel()->text(), QStringLiteral("40:00"));
    const std::optional<OpenPaper> underWay = m_store->openPaper(subject());
    ASSERT_TRUE(underWay);
    EXPECT_EQ(underWay->questionIds, kPastPaper);
    EXPECT_EQ(underWay->paperName, QStringLiteral("2023年真题"));
    EXPECT_EQ(underWay->passScore, 3);
    EXPECT_EQ(underWay->timeLimit, 40 * 60);
    EXPECT_EQ(underWay->unitName, QStringLiteral("综合知识与技能"));

    // The first right, the second wrong and flagged.
    EXPECT_EQ(shown(exam)->medicalId, kPastPaper[0]);
    choose(exam, QStringLiteral("A"));
    tap(exam->nextButton());
    choose(exam, QStringLiteral("B"));
    tap(exam->flagButton());
    exam->waitForSaved();

    // The application killed and started again five minutes on: the same
    // paper comes back from the store, on the question left.
    PrepClock::setSource([] { return kNow.addSecs(5 * 60); });
    m_app.showHomeScreen();
    m_home = qobject_cast<MainViewController*>(
        window()->rootViewController()->viewControllers().value(0));
    ASSERT_TRUE(m_home);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return qobject_cast<TimedExamViewController*>(top()); }, 5000));
    auto* resumed = qobject_cast<TimedExamViewController*>(top());
    EXPECT_EQ(resumed->countdownLabel()->text(), QStringLiteral("35:00"));
    EXPECT_EQ(shown(resumed)->medicalId, kPastPaper[1]);
    EXPECT_EQ(shown(resumed)->currentAnswer, QStringLiteral("B"));
    EXPECT_TRUE(resumed->flagged(1));
    EXPECT_EQ(resumed->unanswered(), 2);

    // The third right, the last wrong: 2 of 4, under the paper's own line of 3.
    tap(resumed->nextButton());
    choose(resumed, QStringLiteral("A"));
    tap(resumed->nextButton());
    choose(resumed, QStringLiteral("C"));
    PaperReportViewController* report = handIn(resumed);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title(), QStringLiteral("2023年真题"));
    EXPECT_EQ(report->scoreLabel()->text(), QStringLiteral("2分 / 4分"));
    EXPECT_EQ(report->verdictLabel()->text(), QStringLiteral("未及格（及格线3分）"));
    EXPECT_FALSE(m_store->openPaper(subject()));
    const QList<PaperRecord> papers = m_store->papers(subject());
    ASSERT_EQ(papers.size(), 1);
    EXPECT_EQ(papers.first().paperName, QStringLiteral("2023年真题"));
    EXPECT_EQ(papers.first().paperId, QStringLiteral("5"));
    EXPECT_EQ(papers.first().passLine, 3);
    EXPECT_EQ(papers.first().timeLimit, 40 * 60);
    const std::optional<PaperRecord> stored = m_store->paper(papers.first().id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->answers.size(), 4);
    EXPECT_EQ(stored->answers[1], (PaperAnswer{kPastPaper[1], QStringLiteral("B"), true}));

    // The history names the paper.
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    openPrepTab();
    const QPushButton* row = m_home->prepPage()->paperRows().first();
    ASSERT_TRUE(row->isVisible());
    EXPECT_TRUE(row->text().contains(QStringLiteral("2/4分　未及格　2023年真题")))
        << row->text().toStdString();
}

// At night the chosen paper is filled in the night's action colour and the
// others take the night's cards; Tab reaches a paper, Space chooses it, and
// Esc leaves the screen.
TEST_F(FixedPaperScreenTest, AtNightThePapersAreDarkAndTheKeysChooseOne)
{
    m_app.setIsNightOn(true);
    const Palette& night = Theme::night();
    MockExamStartViewController* start = openStart();
    ASSERT_TRUE(start);
    const QList<QPushButton*> papers = start->fixedPapers()->paperButtons();
    ASSERT_EQ(papers.size(), 3);
    const auto fill = [](QPushButton* button) {
        return button->grab().toImage().pixelColor(8, button->height() / 2);
    };
    EXPECT_EQ(fill(start->fixedPapers()->drawnButton()), night.action);
    EXPECT_EQ(fill(papers[0]), night.background);

    for (int press = 0; press < 20 && QApplication::focusWidget() != papers[0]; ++press)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), papers[0]) << "Tab reaches the first paper";
    key(Qt::Key_Space);
    ASSERT_TRUE(landed(start, [start] { return start->paper().size() == 4; }));
    EXPECT_EQ(QApplication::focusWidget(), papers[0]) << "the keys stay on the paper chosen";
    EXPECT_EQ(fill(papers[0]), night.action);
    EXPECT_EQ(fill(start->fixedPapers()->drawnButton()), night.background);
    screenshot(QStringLiteral("exam-start-fixed-paper-night.png"));

    key(Qt::Key_Escape);
    EXPECT_EQ(top(), m_home) << "Esc goes back";
}

} // namespace
