/*
 * Drives the practice screen, the answer card and the note editor through the fixture's window,
 * and checks what taps, swipes, keys and settings leave on screen and in the bank's tQue table.
 * Each test installs a small bank with install, opens a screen with practise or by pushing a
 * controller onto m_stack, then reads answers, labels, alerts and stored rows. Night mode and the
 * common font size are app settings, so the test that changes them sets them back at the end.
 * Pictures are saved only when ORVANE_SCREENSHOT_DIR is set.
 */
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "prep/UserStore.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/NoteHistoryViewController.h"
#include "presentation/QuestionCardCell.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "presentation/TiankongQView.h"
#include "shell/AppDelegate.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/PointerDriver.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString answerOf(QuestionViewController* screen)
{
    return screen->currentQView()->myQuestion()->currentAnswer.value_or(QStringLiteral("<none>"));
}

TEST_F(PracticeScreenTest, MultipleChoiceAnswersAreBuiltByTaps)
{
    install(choiceChapter(6, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    ASSERT_EQ(screen->currentQView(), screen->qView());
    const QList<QPointer<SelectView>>& rows =
        screen->qView()->choiceView()->selectCtrl()->selectArray;
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(screen->numberLab()->text(), QStringLiteral("第1题  题型:[X型题]"));
    // C is tapped before A, yet the answer reads "A,C", so the answer is built in letter order and
    // not in tap order.
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answerOf(screen), u"A,C");
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answerOf(screen), u"C");
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(5, 5));
    // Unticking the last row leaves an empty answer, not an unset one.
    EXPECT_EQ(answerOf(screen), u"");
}

TEST_F(PracticeScreenTest, SingleChoiceKeepsOneTickAndEighteenOptionsRunOutOfLetters)
{
    install(choiceChapter(1, 18));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    const QList<QPointer<SelectView>>& rows =
        screen->qView()->choiceView()->selectCtrl()->selectArray;
    ASSERT_EQ(rows.size(), 18);
    // Rows 0 to 16 take the letters A to Q. Row 17 has no letter left and gets its number, "17".
    EXPECT_EQ(rows[16]->valueStr, u"Q");
    EXPECT_EQ(rows[17]->valueStr, u"17");
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    // Tapping D after B moves the tick to D. Tapping D again keeps it ticked, because a
    // single-choice tap never unticks.
    QTest::mouseClick(rows[3], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answerOf(screen), u"D");
    EXPECT_FALSE(rows[1]->isSelect());
    QTest::mouseClick(rows[3], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answerOf(screen), u"D");
}

// One row of the tap table: the question type, the stored userAnswer, the row tapped, and the
// answer and ticks expected after the tap.
struct StoredAnswerCase {
    const char* name;
    int type;
    const char* stored;
    int tapped;
    const char* expected;
};

class StoredAnswerTapTest : public PracticeScreenTest,
                            public ::testing::WithParamInterface<StoredAnswerCase> {};

// A question shown with a stored answer (the learning record restores it)
// keeps the rules of its type for the next tap.
TEST_P(StoredAnswerTapTest, TheTapFollowsTheQuestionsRules)
{
    const StoredAnswerCase& c = GetParam();
    install(choiceChapter(c.type, 4));
    // The stored answer gets status 1 so that the learning record shows question 1 with that
    // answer restored.
    exec(QStringLiteral("update tQue set userStatus = '1', userAnswer = '%1' where queId = 1")
             .arg(QString::fromLatin1(c.stored)));
    QuestionViewController* screen = practise(PracticeMode::LearningRecord);
    ASSERT_TRUE(screen);
    const QList<QPointer<SelectView>>& rows =
        screen->qView()->choiceView()->selectCtrl()->selectArray;
    ASSERT_EQ(rows.size(), 4);
    tap(rows[c.tapped]);
    EXPECT_EQ(answerOf(screen), QString::fromLatin1(c.expected));
    // Collecting the ticked rows' letters and comparing them with the answer checks that the
    // screen and the answer agree.
    QStringList ticked;
    for (const QPointer<SelectView>& row : rows) {
        if (row->isSelect())
            ticked.append(row->valueStr);
    }
    EXPECT_EQ(ticked.join(u','), QString::fromLatin1(c.expected)) << "the ticks show the answer";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredAnswerTapTest,
    ::testing::Values(StoredAnswerCase{"single_choice_tick_gives_way", 1, "A", 2, "C"},
                      StoredAnswerCase{"multiple_choice_ticks_stay", 6, "A,C", 1, "A,B,C"},
                      StoredAnswerCase{"multiple_choice_untick", 6, "A,C", 0, "C"},
                      StoredAnswerCase{"type_5_is_single_choice", 5, "A", 2, "C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PracticeScreenTest, ConfirmingTwiceMarksOnceAndShowsTheVerdict)
{
    install(choiceChapter(6, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    const QList<QPointer<SelectView>>& rows =
        screen->qView()->choiceView()->selectCtrl()->selectArray;
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(5, 5));
    // The spy is set up after the rows are picked, so it counts only the confirm taps.
    QSignalSpy confirmed(screen->qView(), &QuestionBaseView::sureAnswer);
    QTest::mouseClick(screen->qView()->okBtn(), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("select userStatus || userAnswer from tQue where queId = 1")),
              u"2A,C");
    // Resetting the status in the table makes a second write visible; the second confirm must
    // leave it at 0 and send no second signal.
    exec(QStringLiteral("update tQue set userStatus = 0 where queId = 1"));
    QTest::mouseClick(screen->qView()->okBtn(), Qt::LeftButton);
    EXPECT_EQ(confirmed.size(), 1);
    EXPECT_EQ(value(QStringLiteral("select userStatus from tQue where queId = 1")), u"0")
        << "not marked again";
    EXPECT_TRUE(screen->qView()->answerLab()->isVisible());
    EXPECT_EQ(screen->qView()->answerLab()->text(), QStringLiteral("正确答案：A,C 答题正确"));
}

TEST_F(PracticeScreenTest, ThreeBlanksGiveThreeFields)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("藏象"), 1).group(20, 2, 10);
    // Three gaps in the stem and three parts of the key split by ‖ give the three fields checked
    // below.
    bank.question(1, 20, QStringLiteral("肝藏____，心主____，脾统____。"),
                  QStringLiteral("血‖血脉‖血"));
    install(bank.content);
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    ASSERT_EQ(screen->currentQView(), screen->tkQView());
    const QList<QLineEdit*>& fields = screen->tkQView()->tkView()->fields();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0]->placeholderText(), QStringLiteral("第1个空格"));
    EXPECT_EQ(fields[2]->placeholderText(), QStringLiteral("第3个空格"));
    // The height expected for three fields.
    EXPECT_EQ(screen->tkQView()->tkView()->height(), 125);
}

TEST_F(PracticeScreenTest, AMockPaperEndsInTheHandInAndItsTotals)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (int id = 1; id <= 25; ++id)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    install(bank.content);
    // The type setting asks for 20 questions, so the paper takes 20 of the 25.
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("20")}});
    m_session->dbModel().saveCategorySet({{QStringLiteral("2"), QStringLiteral("1")}});
    QuestionViewController* screen = practise(PracticeMode::MockExam);
    ASSERT_EQ(run().questionArray().size(), 20);
    EXPECT_FALSE(screen->preBtn()->isEnabled()) << "only swipes go back in a mock paper";
    // Eighteen taps move from question 1 to question 19, where the next button carries no text.
    for (int i = 1; i < 19; ++i)
        QTest::mouseClick(screen->nextBtn(), Qt::LeftButton);
    EXPECT_TRUE(screen->nextBtn()->text().isEmpty()) << "question 19";
    QTest::mouseClick(screen->nextBtn(), Qt::LeftButton);
    EXPECT_EQ(screen->nextBtn()->text(), QStringLiteral("交卷")) << "question 20";
    QTest::mouseClick(screen->nextBtn(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertCount() > 0; }, 10000));
    const QList<AlertView*> alerts = AlertView::visibleAlerts(&m_window);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->title(), QStringLiteral("考试结果"));
    // Nothing was answered, so all 20 count as wrong.
    EXPECT_EQ(alerts.first()->message(), QStringLiteral("考试结果如下：一共20道选择题，答错20道"));
    dismissAlert();
    // After the hand-in, the previous button is enabled again.
    EXPECT_TRUE(screen->preBtn()->isEnabled());
}

TEST_F(PracticeScreenTest, AnEmptyMockPaperSaysToChangeTheSettings)
{
    install(choiceChapter(1, 4));
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("5")}});
    m_session->dbModel().saveCategorySet({{QStringLiteral("2"), QStringLiteral("0")}});
    practise(PracticeMode::MockExam);
    EXPECT_EQ(alertMessage(),
              QStringLiteral("没有符合你考场设置的考题，请进入更多功能>>考试设置,进行重新设置"));
}

TEST_F(PracticeScreenTest, ASwipeRightOnTheFirstQuestionIsRefused)
{
    install(choiceChapter(1, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    PointerDriver pointer(&m_window);
    // Dragging left to right on the first question asks for a previous question that does not
    // exist.
    pointer.drag(QPoint(40, 300), QPoint(280, 305), 12);
    EXPECT_EQ(alertMessage(), QStringLiteral("已经是第一题了"));
    dismissAlert();
    // The run's index starts at 1, so 1 means the refused swipe left it on the first question.
    EXPECT_EQ(run().currentIndex(), 1);
    EXPECT_FALSE(screen->view()->findChild<QLabel*>(QStringLiteral("snapshot")))
        << "the snapshot goes at once";

    pointer.drag(QPoint(280, 300), QPoint(40, 305), 12);
    EXPECT_EQ(run().currentIndex(), 2) << "a swipe left steps on";
    const QLabel* snapshot = screen->view()->findChild<QLabel*>(QStringLiteral("snapshot"));
    ASSERT_TRUE(snapshot);
    // The snapshot of the old page ends one screen width, 320, to the left.
    EXPECT_EQ(snapshot->x(), -320) << "the old page slid off to the left";
}

TEST_F(PracticeScreenTest, TheFirstQuestionShowsOnceWhenOverComesBeforeOrAfterTheView)
{
    install(choiceChapter(1, 4));
    for (const bool overFirst : {true, false}) {
        std::unique_ptr<ExamModel> run = m_session->makeRun();
        // The reference stays valid after the move because the screen owns the run until it is
        // popped at the end of the pass.
        ExamModel& model = *run;
        model.setQuestionModel(PracticeMode::ChapterPractice);
        model.setCategortID(QStringLiteral("2"));
        QSignalSpy over(&model, &ExamModel::over);
        // Loading starts before the screen exists; the pass then decides whether over is waited
        // for before or after the push.
        model.getQuestion(1);
        auto* screen = new QuestionViewController(m_session, std::move(run));
        if (overFirst) {
            ASSERT_TRUE(over.wait(10000));
        }
        m_stack->pushViewController(screen);
        if (!overFirst) {
            ASSERT_TRUE(over.wait(10000));
        }
        EXPECT_EQ(model.currentIndex(), 1) << "over first " << overFirst;
        EXPECT_EQ(screen->numberLab()->text(), QStringLiteral("第1题  题型:[A1型题]"))
            << "over first " << overFirst;
        EXPECT_FALSE(screen->backView()->isVisible())
            << "the busy overlay is gone; over first " << overFirst;
        // Each pass pops its screen so the second order starts from an empty stack.
        m_stack->popViewController();
    }
}

TEST_F(PracticeScreenTest, TheAnswerCardFiltersAndJumpsWithinItsList)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (int id = 1; id <= 10; ++id)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    install(bank.content);
    // In the card, status '0' is counted under not done and '1' under wrong, as the row counts
    // below show.
    exec(QStringLiteral("update tQue set userStatus = '2'"));
    exec(QStringLiteral("update tQue set userStatus = '1' where queId in (2, 5, 9)"));
    exec(QStringLiteral("update tQue set userStatus = '0' where queId in (3, 7)"));
    auto* card = new QuestionCardViewController(m_session);
    card->setTitle(QStringLiteral("题卡"));
    card->setQuestionList(DAO(m_session->databaseManager()).getCategoryTip(QStringLiteral("2")));
    m_stack->pushViewController(card);
    TableView* table = card->tableView();
    // Counts cells by raising the second index of cellAt until it returns null.
    const auto rows = [&] {
        int count = 0;
        while (table->cellAt(0, count))
            ++count;
        return count;
    };
    EXPECT_EQ(rows(), 10);
    QTest::mouseClick(card->filterButton(CardFilter::NotDone), Qt::LeftButton);
    // Questions 3 and 7, the two with status '0'.
    EXPECT_EQ(rows(), 2);
    QTest::mouseClick(card->filterButton(CardFilter::Wrong), Qt::LeftButton);
    // A second press on the tab that is already chosen must keep it chosen, with the list of
    // questions 2, 5 and 9.
    QTest::mouseClick(card->filterButton(CardFilter::Wrong), Qt::LeftButton);
    ASSERT_EQ(rows(), 3);
    EXPECT_TRUE(card->filterButton(CardFilter::Wrong)->isSelected());
    // The marker sits under the second of three tabs, each 107 wide.
    EXPECT_EQ(card->btnClickedImg()->x(), 107);
    auto* second = static_cast<QuestionCardCell*>(table->cellAt(0, 1));
    EXPECT_EQ(second->questionNameLbl()->text(), QStringLiteral("5,题5"));
    EXPECT_EQ(second->barColour(), QColor(0x9D, 0xCA, 0x39));

    // The practice screen opened from the card walks only the filtered list: 5, then 9, then the
    // last-question alert.
    QTest::mouseClick(second, Qt::LeftButton);
    auto* practice = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->title(), QStringLiteral("题卡"));
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, u"5");
    QTest::mouseClick(practice->nextBtn(), Qt::LeftButton);
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, u"9");
    QTest::mouseClick(practice->nextBtn(), Qt::LeftButton);
    EXPECT_EQ(alertMessage(), QStringLiteral("已经是最后一题了"));
}

TEST_F(PracticeScreenTest, ALongNoteIsWarnedAboutAndSavedWhole)
{
    install(choiceChapter(1, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    QTest::mouseClick(screen->recordBtn(), Qt::LeftButton);
    auto* editor = qobject_cast<NoteBookViewController*>(m_stack->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), QStringLiteral("我的笔记"));
    EXPECT_EQ(editor->noteLabel()->text(), QStringLiteral("下列属于阳的有"));
    // With no note set aside by sync, the editor offers no history button.
    EXPECT_FALSE(editor->historyBtn()) << "a note sync never touched has no history to offer";
    // 250 characters, which is more than the 200-character limit.
    const QString note = QString(250, u'记');
    editor->noteTextView()->setPlainText(note);
    EXPECT_EQ(alertMessage(), QStringLiteral("字数不能超过200"));
    dismissAlert();
    QTest::mouseClick(editor->submitBtn(), Qt::LeftButton);
    EXPECT_EQ(alertMessage(), QStringLiteral("保存成功"));
    dismissAlert();
    EXPECT_EQ(m_stack->topViewController(), screen) << "the editor closes after the notice";
    // The warning does not cut the note: all 250 characters are stored.
    EXPECT_EQ(value(QStringLiteral("select userNote from tQue where queId = 1")), note);
}

// Texts sync set aside from a note are offered under 笔记历史, the latest
// first; one chosen goes back into the editor and is saved only by 提交.
TEST_F(PracticeScreenTest, ANoteSetAsideBySyncCanBeReadAndPutBack)
{
    install(choiceChapter(1, 4));
    exec(QStringLiteral("update tQue set userNote = '另一台设备的笔记' where queId = 1"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString mine = QStringLiteral("本机原来的笔记：阴阳互根，阴损及阳。");
    // Two texts are set aside for question 1, three days and one day old; the one-day-old text
    // must be listed first.
    ASSERT_TRUE(m_session->store()->settle(
        m_session->subject(), {}, {}, 0, now,
        {{QStringLiteral("1"), QStringLiteral("更早的一条"), now.addDays(-3).toMSecsSinceEpoch(),
          now.addSecs(-3600)},
         {QStringLiteral("1"), mine, now.addDays(-1).toMSecsSinceEpoch(), now.addSecs(-60)}}));

    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    tap(screen->recordBtn());
    auto* editor = qobject_cast<NoteBookViewController*>(m_stack->topViewController());
    ASSERT_TRUE(editor && editor->historyBtn());
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        m_window.grab().save(QDir(folder).filePath(QStringLiteral("note-editor-history.png")));
    tap(editor->historyBtn());
    auto* history = qobject_cast<NoteHistoryViewController*>(m_stack->topViewController());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->title(), QStringLiteral("笔记历史"));
    TableViewCell* latest = history->tableView()->cellAt(0, 0);
    ASSERT_TRUE(latest && history->tableView()->cellAt(0, 1));
    EXPECT_EQ(latest->accessibleName(), mine);
    if (!folder.isEmpty())
        m_window.grab().save(QDir(folder).filePath(QStringLiteral("note-history.png")));

    tap(latest);
    EXPECT_EQ(alertMessage(), QStringLiteral("编辑框中的笔记会换成这一条，按“提交”后保存"));
    // The second button of the alert accepts the swap.
    tap(AlertView::visibleAlerts(&m_window).last()->button(1));
    EXPECT_EQ(m_stack->topViewController(), editor);
    EXPECT_EQ(editor->noteTextView()->toPlainText(), mine);
    // Putting a text back only changes the editor; the table keeps the other device's note until
    // submit.
    EXPECT_EQ(value(QStringLiteral("select userNote from tQue where queId = 1")),
              QStringLiteral("另一台设备的笔记"))
        << "nothing is saved before 提交";
    tap(editor->submitBtn());
    EXPECT_EQ(alertMessage(), QStringLiteral("保存成功"));
    dismissAlert();
    EXPECT_EQ(value(QStringLiteral("select userNote from tQue where queId = 1")), mine);
}

// A bank with one question of each look: a choice answered, a shared stem,
// a picture in the stem, blanks and a written answer.
BankContent everyLook(const QString& imagesFolder)
{
    // The picture is written into the images folder so that the [shetai.png] marker in question
    // 4's stem can be shown.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(0xE8, 0xC0, 0x60));
    picture.save(QDir(imagesFolder).filePath(QStringLiteral("shetai.png")));
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("中医诊断学")).chapter(2, QStringLiteral("望诊"), 1);
    bank.group(21, 2, 1).question(1, 21, QStringLiteral("舌质淡白而胖嫩、边有齿痕，多主"),
                                  QStringLiteral("B"));
    bank.group(22, 2, 3,
               QStringLiteral(
                   "患者，男，52岁。咳嗽三月，痰多色白易咯，胸闷，纳差，舌淡胖，苔白腻，脉滑。"))
        .question(2, 22, QStringLiteral("其证候诊断是"), QStringLiteral("B"))
        .question(3, 22, QStringLiteral("治法宜选"), QStringLiteral("B"));
    bank.group(23, 2, 1).question(
        4, 23, QStringLiteral("舌象示意图[shetai.png]所示黄厚腻苔，主病多为"), QStringLiteral("B"));
    bank.group(24, 2, 10).question(5, 24, QStringLiteral("心开窍于____，其华在____。"),
                                   QStringLiteral("舌‖面"));
    bank.group(25, 2, 12).question(6, 25, QStringLiteral("简述阴阳偏盛的治疗原则。"),
                                   QStringLiteral("损其有余，即“实则泻之”。"));
    // The written-answer group uses type 12, so a name for it is added to the bank's types.
    bank.content.types.push_back({QStringLiteral("12"), QStringLiteral("问答题")});
    return bank.content;
}

TEST_F(PracticeScreenTest, EveryLookByDayAndNightAtTwoFontSizes)
{
    QDir().mkpath(m_session->imgPath());
    install(everyLook(m_session->imgPath()));
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    // One name for each of the six questions. The empty name is the second question of the shared
    // stem, which gets no picture.
    const QStringList looks{QStringLiteral("choice-answered"),
                            QStringLiteral("shared-stem"),
                            QString(),
                            QStringLiteral("picture-in-stem"),
                            QStringLiteral("blanks"),
                            QStringLiteral("written-answer")};
    for (const bool night : {false, true}) {
        for (const float size : {14.0f, 20.0f}) {
            m_app.setIsNightOn(night);
            m_app.setCommonFontSize(size);
            QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
            for (qsizetype i = 0; i < looks.size(); ++i) {
                if (i == 0) {
                    // Only the first question is answered, by ticking row C and confirming, so the
                    // verdict line and its colour can be checked.
                    QTest::mouseClick(screen->qView()->choiceView()->selectCtrl()->selectArray[2],
                                      Qt::LeftButton, {}, QPoint(5, 5));
                    QTest::mouseClick(screen->qView()->okBtn(), Qt::LeftButton);
                    EXPECT_EQ(screen->qView()->answerLab()->textColour(),
                              night ? QColor(Qt::white) : QColor(0x31, 0x31, 0x31));
                }
                EXPECT_EQ(screen->view()->palette().color(QPalette::Window),
                          night ? QColor(0x08, 0x0C, 0x10) : QColor(0xF2, 0xF2, 0xF2));
                // The number label's pixel size follows the common font size, 14 or 20.
                EXPECT_EQ(screen->numberLab()->font().pixelSize(), int(size));
                const QString name = looks.at(i);
                if (!folder.isEmpty() && !name.isEmpty()) {
                    // Pending layout and paint events run before the window is grabbed.
                    QCoreApplication::processEvents();
                    m_window.grab().save(
                        QDir(folder).filePath(QStringLiteral("practice-%1-%2-%3.png")
                                                  .arg(name, night ? u"night" : u"day")
                                                  .arg(int(size))));
                }
                // Every question except the last steps on, so each of the six is shown once.
                if (i + 1 < looks.size())
                    screen->nextBtnAction();
            }
            m_stack->popViewController();
        }
    }
    // Both app settings go back to day and size 14 for the tests that follow.
    m_app.setIsNightOn(false);
    m_app.setCommonFontSize(14.0f);
}

TEST_F(PracticeScreenTest, AnswerCardAndNoteEditorPictures)
{
    install(choiceChapter(1, 4));
    // The verdict on question 1 gives the card content to show before its picture is taken.
    exec(QStringLiteral("update tQue set userStatus = '1' where queId = 1"));
    auto* card = new QuestionCardViewController(m_session);
    card->setTitle(QStringLiteral("题卡"));
    card->setQuestionList(DAO(m_session->databaseManager()).getCategoryTip(QStringLiteral("2")));
    m_stack->pushViewController(card);
    ASSERT_TRUE(card->tableView()->cellAt(0, 1));
    // The first cell's top, mapped into the window, must be at least 100 pixels down.
    EXPECT_GE(card->tableView()->cellAt(0, 0)->mapTo(&m_window, QPoint(0, 0)).y(), 100)
        << "the first row starts below the filter bar";
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        m_window.grab().save(QDir(folder).filePath(QStringLiteral("answer-card.png")));
    m_stack->popViewController();

    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    QTest::mouseClick(screen->recordBtn(), Qt::LeftButton);
    auto* editor = qobject_cast<NoteBookViewController*>(m_stack->topViewController());
    ASSERT_TRUE(editor);
    editor->noteTextView()->setPlainText(
        QStringLiteral("阳盛则热，阴盛则寒：记住“热者寒之，寒者热之”。"));
    EXPECT_TRUE(editor->submitBtn()->isVisible());
    if (!folder.isEmpty())
        m_window.grab().save(QDir(folder).filePath(QStringLiteral("note-editor.png")));
}

TEST_F(PracticeScreenTest, TheAnswerCardsFilterTabsSwitchAtTheirPoints)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (int id = 1; id <= 6; ++id)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    install(bank.content);
    exec(QStringLiteral("update tQue set userStatus = '2'"));
    exec(QStringLiteral("update tQue set userStatus = '1' where queId in (2, 5)"));
    exec(QStringLiteral("update tQue set userStatus = '0' where queId = 3"));
    auto* card = new QuestionCardViewController(m_session);
    card->setTitle(QStringLiteral("题卡"));
    card->setQuestionList(DAO(m_session->databaseManager()).getCategoryTip(QStringLiteral("2")));
    m_stack->pushViewController(card);
    // Each tab is paired with the card list it should show; the references are read at check time,
    // after the press.
    const struct {
        CardFilter tag;
        const QList<QuestionPtr>& list;
    } presses[] = {{CardFilter::NotDone, card->wdList()},
                   {CardFilter::Wrong, card->cdList()},
                   {CardFilter::All, card->sourceList()}};
    const qsizetype all = card->sourceList().size();
    for (const auto& press : presses) {
        SCOPED_TRACE(int(press.tag));
        ASSERT_TRUE(WindowPoints::click(card->filterButton(press.tag)));
        for (const CardFilter tag : {CardFilter::All, CardFilter::Wrong, CardFilter::NotDone})
            EXPECT_EQ(card->filterButton(tag)->isSelected(), tag == press.tag);
        // The marker moves 107 pixels for each tab after All: 0 for All, 107 for Wrong and 214 for
        // NotDone.
        EXPECT_EQ(card->btnClickedImg()->geometry(),
                  QRect(107 * (int(press.tag) - int(CardFilter::All)), 34, 107, 2));
        // After a press on All the shown list must hold all 6 questions again; after any other
        // press it must have that tab's list size.
        EXPECT_EQ(card->sourceList().size(),
                  press.tag == CardFilter::All ? all : press.list.size());
    }
    // Switching back to All restores all 6 questions, and the filtered lists keep their entries.
    EXPECT_EQ(card->sourceList().size(), 6);
    EXPECT_FALSE(card->cdList().isEmpty());
    EXPECT_FALSE(card->wdList().isEmpty());
    m_stack->popViewController();
}

} // namespace
