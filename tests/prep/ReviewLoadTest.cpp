// 错题复习 with twenty thousand questions due, on a generated bank: the run
// opens on the earliest due up to the user's limit, read on a worker while
// the window's event loop keeps turning.
#include "prep/ReviewSchedule.h"
#include "tests/prep/PrepFixture.h"
#include "tools/SyntheticBank.h"

#include <QElapsedTimer>
#include <QTimer>

#include <iostream>

namespace {

constexpr int kDue = 20000;

// The longest the main thread's event loop went without turning, measured
// by a timer that ticks as often as it can.
class EventLoopWatchdog {
public:
    EventLoopWatchdog()
    {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestGapMs = std::max(m_longestGapMs, m_sinceTick.restart());
        });
        m_sinceTick.start();
        m_ticks.start();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGapMs = 0;
};

class ReviewLoadTest : public PrepScreenTest {
protected:
    BankContent bank() const override { return synthesizeBank({kDue + 2000, 100, 7}); }

    // Every question of the bank but the last 2,000 answered wrong ten days ago.
    void makeDue()
    {
        QList<AnswerRecord> answers;
        const BankContent content = bank();
        for (int i = 0; i < kDue; ++i)
            answers.append({kNow.addDays(-10).addSecs(i), subject(), content.questions[i].queId,
                            QStringLiteral("E"), AnswerRecord::Verdict::Wrong});
        ASSERT_TRUE(ReviewSchedule::record(*m_store, answers));
    }

    // Opens the review from the 备考 page's row and waits for its first question.
    QuestionViewController* openReview()
    {
        tap(m_home->prepPage()->reviewButton());
        QuestionViewController* screen = nullptr;
        const auto opened = [&] {
            screen = qobject_cast<QuestionViewController*>(top());
            return screen && screen->shownQuestion();
        };
        EXPECT_TRUE(QTest::qWaitFor(opened, 60000)) << "the review opened";
        return screen;
    }

    static QStringList idsOf(const QList<QuestionPtr>& questions)
    {
        QStringList ids;
        for (const QuestionPtr& question : questions)
            ids.append(question->medicalId);
        return ids;
    }
};

TEST_F(ReviewLoadTest, TwentyThousandDueOpenTheEarliestUpToTheLimitWithoutBlockingTheWindow)
{
    makeDue();
    openPrepTab();
    QElapsedTimer reload;
    reload.start();
    EventLoopWatchdog countWatchdog;
    m_home->prepPage()->reload();
    const qint64 reloaded = reload.elapsed();
    waitForCounts();
    std::cout << "the 备考 page read again with " << kDue << " due: " << reloaded
              << " ms on the main thread, its counts shown after " << reload.elapsed()
              << " ms; longest stall " << countWatchdog.longestGapMs() << " ms\n";
    EXPECT_EQ(m_home->prepPage()->reviewButton()->text(),
              QStringLiteral("今日待复习 %1 题").arg(kDue));
    const QStringList due = ReviewSchedule::dueNow(*m_store, subject(), kNow);
    ASSERT_EQ(due.size(), kDue);

    EventLoopWatchdog watchdog;
    QuestionViewController* review = openReview();
    ASSERT_TRUE(review);
    std::cout << "longest stall of the event loop while the review opened: "
              << watchdog.longestGapMs() << " ms\n";
    // Only a real freeze trips this; the figure above is what to watch.
    EXPECT_LT(watchdog.longestGapMs(), 2000);

    EXPECT_EQ(review->title(), QStringLiteral("错题复习"));
    const QList<QuestionPtr>& questions = review->model().questionArray();
    EXPECT_EQ(idsOf(questions), due.mid(0, ReviewLimit::kDefault)) << "the earliest due first";
    for (const QuestionPtr& question : questions) {
        EXPECT_FALSE(question->currentAnswer) << "asked again";
        EXPECT_FALSE(question->subQuestionText.isEmpty());
    }
    EXPECT_EQ(ReviewSchedule::dueNow(*m_store, subject(), kNow).size(), kDue)
        << "the questions left for later stay in the schedule";

    // A limit chosen in the settings takes effect at the next review.
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    session().dbModel().saveReviewLimit(ReviewLimit::kMost);
    EventLoopWatchdog secondWatchdog;
    review = openReview();
    ASSERT_TRUE(review);
    std::cout << "longest stall while a review of " << ReviewLimit::kMost
              << " opened: " << secondWatchdog.longestGapMs() << " ms\n";
    EXPECT_EQ(idsOf(review->model().questionArray()), due.mid(0, ReviewLimit::kMost));
}

} // namespace
