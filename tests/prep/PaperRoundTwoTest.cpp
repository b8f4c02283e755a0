// A 全真模考 as a candidate meets it, through the window: answers kept as they
// are chosen, blanks that stay out of the mistakes, a paper that ran out
// while away dated when it ran out, flags on the answer card, and a paper
// reopened from the history.
#include "bank/DAO.h"
#include "prep/ReviewSchedule.h"
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/TimedExamViewController.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViewController.h"
#include "presentation/SelectView.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/prep/PrepFixture.h"
#include "workspace/AppFolders.h"

#include <QPushButton>

namespace {

// The paper's eight questions get their share of a 150-minute, 120-question exam.
constexpr int kPaperSeconds = 10 * 60;

class PaperRoundTwoTest : public PrepScreenTest {
protected:
    BankContent bank() const override { return examRoomBank(QStringLiteral("A")); }

    TimedExamViewController* startExam()
    {
        openPrepTab();
        tap(m_home->prepPage()->mockExamButton());
        QCoreApplication::processEvents();
        auto* start = qobject_cast<MockExamStartViewController*>(top());
        EXPECT_TRUE(start);
        if (!start)
            return nullptr;
        for (int wait = 0; wait < 200 && start->paper().isEmpty(); ++wait)
            QTest::qWait(10);
        tap(start->startButton());
        QCoreApplication::processEvents();
        return qobject_cast<TimedExamViewController*>(top());
    }
    static QString wrongLetter(const Question& question)
    {
        return question.answer == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    }
    PaperReportViewController* waitForReport()
    {
        QPointer<PaperReportViewController> report;
        for (int wait = 0; wait < 200 && !report; ++wait) {
            QTest::qWait(20);
            report = qobject_cast<PaperReportViewController*>(top());
        }
        return report;
    }
    QString bankValue(const QString& sql)
    {
        QString value;
        session().databaseManager().databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(sql);
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    }
    // The open paper as a second connection reads it: what a kill would leave.
    std::optional<OpenPaper> paperOnDisk()
    {
        std::unique_ptr<UserStore> other =
            UserStore::open(UserStore::filePath(AppFolders::documents(), session().userName()));
        return other ? other->openPaper(subject()) : std::nullopt;
    }
};

// Each choice reaches the store when it is made, before any tick of the clock.
TEST_F(PaperRoundTwoTest, AnAnswerIsInTheStoreAsSoonAsItIsChosen)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    tap(exam->nextButton());
    tap(exam->nextButton());
    choose(exam, QStringLiteral("A"));
    tap(exam->flagButton());
    exam->waitForSaved();
    const std::optional<OpenPaper> kept = paperOnDisk();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->answers.value(2), QStringLiteral("A"));
    EXPECT_TRUE(kept->flagged.value(2));
    EXPECT_EQ(kept->position, 2) << "where the candidate was";

    // Left and opened again: the same question, flagged, with its answer.
    tap(exam->leaveButton());
    pressAlertButton(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    EXPECT_TRUE(m_home->prepPage()->mockExamButton()->text().startsWith(
        QStringLiteral("继续模考：第3题 / 共8题 · 剩余")))
        << m_home->prepPage()->mockExamButton()->text().toStdString();
    tap(m_home->prepPage()->mockExamButton());
    QCoreApplication::processEvents();
    auto* resumed = qobject_cast<TimedExamViewController*>(top());
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->index(), 2);
    EXPECT_EQ(shown(resumed)->currentAnswer, QStringLiteral("A"));
    EXPECT_TRUE(resumed->flagButton()->isChecked());
    EXPECT_EQ(resumed->flagButton()->text(), QStringLiteral("已标记"));
}

// The paper numbers its questions as the header does, not "1," each.
TEST_F(PaperRoundTwoTest, PaperQuestionsAreNumberedThroughThePaper)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    for (int i = 0; i < exam->paper().size(); ++i)
        EXPECT_EQ(exam->paper().at(i)->smallIndex, i + 1);
}

// Flag and come back: the card marks the question on show and the flagged
// ones, and narrows to them; type headings split the cells.
TEST_F(PaperRoundTwoTest, TheAnswerCardShowsAndFiltersFlaggedQuestions)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    tap(exam->flagButton()); // question 1
    tap(exam->nextButton());
    choose(exam, QStringLiteral("B"));
    tap(exam->nextButton());
    tap(exam->nextButton());
    tap(exam->flagButton()); // question 4
    tap(exam->cardButton());
    ExamAnswerCard* card = exam->answerCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->tallyLabel()->text(), QStringLiteral("已答1题 · 未答7题 · 标记2题"));
    QStringList types;
    for (const QuestionPtr& question : exam->paper()) {
        if (types.isEmpty() || types.last() != question->queTypeName)
            types.append(question->queTypeName);
    }
    EXPECT_EQ(card->sectionTitles(), types);
    ASSERT_EQ(card->cells().size(), 8);
    EXPECT_TRUE(card->cells().at(3)->accessibleName().contains(QStringLiteral("当前题")));
    EXPECT_TRUE(card->cells().at(3)->accessibleName().contains(QStringLiteral("已标记")));
    EXPECT_FALSE(card->cells().at(2)->accessibleName().contains(QStringLiteral("当前题")));
    tap(card->filterButton(ExamAnswerCard::Filter::Flagged));
    EXPECT_EQ(card->positions(), (QList<int>{0, 3}));
    screenshot(QStringLiteral("prep-exam-card-flagged.png"));
    tap(card->filterButton(ExamAnswerCard::Filter::Unanswered));
    EXPECT_EQ(card->positions().size(), 7);
    EXPECT_FALSE(card->positions().contains(1));
    tap(card->filterButton(ExamAnswerCard::Filter::Flagged));
    tap(card->cells().at(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(exam->index(), 0);
    EXPECT_TRUE(exam->flagButton()->isChecked());
}

// Blanks count wrong on the paper and show 未作答, but never reach 错题 or the
// review; the wrong answer reaches both. The report's alert of the time left
// goes with the hand-in.
TEST_F(PaperRoundTwoTest, BlanksStayOutOfTheMistakesAndTheTimeNoticeGoes)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    const QuestionPtr first = shown(exam);
    choose(exam, wrongLetter(*first));
    PrepClock::setSource([] { return kNow.addSecs(kPaperSeconds - 200); });
    exam->tick();
    ASSERT_EQ(alertMessage(), QStringLiteral("距交卷还有5分钟"));
    PrepClock::setSource([] { return kNow.addSecs(kPaperSeconds + 1); });
    exam->tick();
    PaperReportViewController* report = waitForReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(alertMessage().isEmpty()) << "no notice of the time left over the report";
    EXPECT_EQ(report->countsLabel()->text(),
              QStringLiteral("答对0题 · 答错1题 · 未答7题 · 用时10分0秒"));
    EXPECT_EQ(bankValue(QStringLiteral("select count(*) from tQue where userStatus = '1'")), u"1")
        << "only the wrong answer is a mistake in the bank";
    session().answerRecorder().waitForWritten();
    EXPECT_EQ(ReviewSchedule::due(*m_store, subject(), kNow.date()), QStringList{first->medicalId});

    // An unanswered question in the list says so.
    tap(report->unansweredButton());
    QCoreApplication::processEvents();
    auto* list = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->shownQuestion() != nullptr, 5000);
    EXPECT_TRUE(list->currentQView()->answerLab()->text().endsWith(QStringLiteral("未作答")))
        << list->currentQView()->answerLab()->text().toStdString();
}

// The application was closed while the paper's time ran out: the next
// sign-in hands it in dated when it ran out, not then.
TEST_F(PaperRoundTwoTest, APaperThatRanOutWhileAwayIsDatedWhenItRanOut)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    choose(exam, shown(exam)->answer);
    exam->waitForSaved();
    tap(exam->leaveButton());
    pressAlertButton(1);
    QCoreApplication::processEvents();

    PrepClock::setSource([] { return kNow.addDays(2); });
    m_app.showHomeScreen();
    ASSERT_TRUE(waitForReport());
    const QList<PaperRecord> papers = m_store->papers(subject());
    ASSERT_EQ(papers.size(), 1);
    EXPECT_EQ(papers.first().handedIn, kNow.addSecs(kPaperSeconds));
    session().answerRecorder().waitForWritten();
    const QList<AnswerRecord> logged = m_store->answerLog(subject());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().answeredAt, kNow.addSecs(kPaperSeconds));
    EXPECT_EQ(logged.first().source, AnswerRecord::Source::Mock);
}

// A paper from the history opens its questions with the answers given, and
// 重做错题 asks the wrong ones again; the page gives average and best per unit.
TEST_F(PaperRoundTwoTest, APaperFromTheHistoryReopensItsQuestions)
{
    TimedExamViewController* exam = startExam();
    ASSERT_TRUE(exam);
    const QuestionPtr first = shown(exam);
    choose(exam, first->answer);
    tap(exam->nextButton());
    const QuestionPtr second = shown(exam);
    choose(exam, wrongLetter(*second));
    tap(exam->flagButton());
    tap(exam->handInButton());
    pressAlertButton(1);
    ASSERT_TRUE(waitForReport());
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();
    ASSERT_EQ(top(), m_home);
    EXPECT_EQ(m_home->prepPage()->unitScoresLabel()->text(),
              QStringLiteral("全部章节：平均13% · 最高13%（1套）"));

    tap(m_home->prepPage()->paperRows().first());
    QCoreApplication::processEvents();
    auto* again = qobject_cast<PaperReportViewController*>(top());
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->allButton()) << "the questions come back from the bank";
    ASSERT_EQ(again->record().answers.size(), 8);
    EXPECT_TRUE(again->record().answers.at(1).flagged);
    screenshot(QStringLiteral("prep-paper-reopened.png"));
    tap(again->allButton());
    QCoreApplication::processEvents();
    auto* all = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(all);
    const QList<QuestionPtr> listed = all->model().questionArray();
    ASSERT_EQ(listed.size(), 8);
    EXPECT_EQ(listed.at(0)->currentAnswer, first->answer);
    EXPECT_TRUE(listed.at(0)->isAnswerRight);
    EXPECT_EQ(listed.at(1)->currentAnswer, wrongLetter(*second));
    EXPECT_FALSE(listed.at(1)->isAnswerRight);
    window()->rootViewController()->popViewController();
    QCoreApplication::processEvents();

    tap(again->redoButton());
    QCoreApplication::processEvents();
    auto* redo = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->title(), QStringLiteral("重做错题"));
    const QList<QuestionPtr> asked = redo->model().questionArray();
    ASSERT_EQ(asked.size(), 7) << "every question not answered right";
    for (const QuestionPtr& question : asked) {
        EXPECT_NE(question->medicalId, first->medicalId);
        EXPECT_FALSE(question->currentAnswer.has_value());
    }
}

} // namespace
