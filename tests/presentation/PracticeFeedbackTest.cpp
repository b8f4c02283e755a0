// What the practice screen tells the candidate after an answer: fill-in
// answers marked blank by blank, written answers judged by the candidate,
// the right option and a wrong pick marked in colour, and the place in the run.
#include "engine/ExamModel.h"
#include "platform/ImageButton.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionViewController.h"
#include "presentation/TiankongQView.h"
#include "presentation/WenDaView.h"
#include "shell/Theme.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/TestBank.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Chapter 2: two fill-in questions, a written one and a choice one.
BankContent feedbackChapter()
{
    // Chapter 2 sits under chapter 1. Groups 20, 21 and 22 carry type ids 10, 12 and 1, which the
    // tests below treat as fill-in, written and single choice.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("藏象"), 1);
    // ‖ in question 1's answer separates its two blanks, giving two fields. Question 2 lists
    // alternatives with 或, giving one field.
    bank.group(20, 2, 10)
        .question(1, 20, QStringLiteral("肝藏____，肾藏____。"), QStringLiteral("血‖精／精气"))
        .question(2, 20, QStringLiteral("外感病初起多见____。"), QStringLiteral("发热或恶寒"));
    bank.group(21, 2, 12).question(3, 21, QStringLiteral("简述肝主疏泄的生理作用。"),
                                   QStringLiteral("调畅气机，促进脾胃运化，调畅情志。"));
    bank.group(22, 2, 1).question(4, 22, QStringLiteral("五脏中属阳中之阳的是"),
                                  QStringLiteral("B"));
    // The written type's name is added to the types by hand; the header test counts it as the
    // longest type name.
    bank.content.types.push_back({QStringLiteral("12"), QStringLiteral("问答题")});
    const QString organs[] = {QStringLiteral("肝"), QStringLiteral("心"), QStringLiteral("脾"),
                              QStringLiteral("肾")};
    // Any options the builder gave question 4 are dropped, so it ends with exactly the four added
    // next.
    std::erase_if(bank.content.options, [](const auto& option) { return option.queId == u"4"; });
    // 'A' + i gives letters A to D, matched in order with organs, so B is the second organ.
    for (int i = 0; i < 4; ++i)
        bank.content.options.push_back({QStringLiteral("4"), QString(QChar(u'A' + i)), organs[i]});
    return bank.content;
}

class PracticeFeedbackTest : public PracticeScreenTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it sets the session and bank path that install writes
        // to.
        PracticeScreenTest::SetUp();
        install(feedbackChapter());
    }

    // Types into a field the way a candidate writes Chinese: a tap to focus
    // it, then the input method commits the text to the focused widget.
    void typeInto(QWidget* field, const QString& text)
    {
        // The tap goes through the window, so focus follows the widget's own focus policy, as a
        // real press would.
        tap(field);
        QWidget* focused = QApplication::focusWidget();
        // Focus may land on a child of the field, so either is accepted; an ASSERT failing here
        // ends only this helper, not the test.
        ASSERT_TRUE(focused == field || field->isAncestorOf(focused));
        // A commit with no preedit inserts the whole text in one step, as a finished input-method
        // entry does, instead of key by key.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(focused, &commit);
    }

    QString status(int id)
    {
        // In these tests userStatus reads "1" for wrong, "2" for right, and empty before any mark.
        return value(QStringLiteral("select userStatus from tQue where queId = %1").arg(id));
    }

    // The window's picture, kept for looking at when a folder is named.
    void shoot(const QString& name)
    {
        // Without ORVANE_SCREENSHOT_DIR set, nothing is written.
        const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Pending events are processed so the latest repaint is in place before the window is
        // grabbed.
        QCoreApplication::processEvents();
        // The mode goes into the file name, so the day and night passes don't overwrite each
        // other's picture.
        m_window.grab().save(QDir(folder).filePath(
            QStringLiteral("%1-%2.png").arg(name, m_app.isNightOn() ? u"night" : u"day")));
    }
};

TEST_F(PracticeFeedbackTest, BlanksAreMarkedOneByOneAndAListedAlternativeCounts)
{
    // Each test body runs once in day mode and once in night mode; Theme::current() is read inside
    // the loop, after the mode is set.
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        // Stored answers stay in the bank between passes, so the second pass clears them to start
        // from the same unanswered state.
        exec(QStringLiteral("update tQue set userStatus = null, userAnswer = null"));
        QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
        TiankongQView* view = screen->tkQView();
        ASSERT_EQ(screen->currentQView(), view);
        const QList<QLineEdit*> fields = view->tkView()->fields();
        ASSERT_EQ(fields.size(), 2);
        EXPECT_EQ(fields.at(0)->placeholderText(), u"第1个空格");

        // The first blank right with full-width punctuation, the second wrong.
        typeInto(fields.at(0), QStringLiteral("血。"));
        typeInto(fields.at(1), QStringLiteral("气"));
        tap(view->okBtn());
        const QuestionPtr first = view->myQuestion();
        // The stored answer keeps exactly what was typed, stop included, with the two blanks
        // joined by ‖.
        EXPECT_EQ(first->currentAnswer, std::optional<QString>(QStringLiteral("血。‖气")));
        EXPECT_FALSE(first->isAnswerRight);
        EXPECT_EQ(status(1), u"1") << "wrong";
        const QString verdict = view->answerLab()->text();
        EXPECT_TRUE(verdict.contains(QStringLiteral("第1空 对：血"))) << verdict.toStdString();
        EXPECT_TRUE(verdict.contains(QStringLiteral("第2空 错：精／精气（你的答案：气）")))
            << verdict.toStdString();
        EXPECT_TRUE(verdict.endsWith(QStringLiteral("答题错误，继续努力！")));
        const Palette& colours = Theme::current();
        // Theme::css gives the colour's text as it appears in a style sheet, so each field carries
        // the colour of its own verdict.
        EXPECT_TRUE(fields.at(0)->styleSheet().contains(Theme::css(colours.rightBlank)));
        EXPECT_TRUE(fields.at(1)->styleSheet().contains(Theme::css(colours.wrongBlank)));
        EXPECT_TRUE(fields.at(1)->isReadOnly());
        shoot(QStringLiteral("blanks-wrong"));

        // The second question: one of the alternatives listed with 或.
        ASSERT_TRUE(screen->nextBtnAction());
        const QList<QLineEdit*> next = view->tkView()->fields();
        ASSERT_EQ(next.size(), 1);
        typeInto(next.at(0), QStringLiteral("恶寒"));
        tap(view->okBtn());
        EXPECT_TRUE(view->myQuestion()->isAnswerRight);
        EXPECT_EQ(status(2), u"2") << "right";
        EXPECT_TRUE(view->answerLab()->text().endsWith(QStringLiteral("答题正确")));

        // Paged back to, the first question shows its answer and marks again.
        ASSERT_TRUE(screen->preBtnAction());
        EXPECT_EQ(view->tkView()->fields().at(1)->text(), u"气");
        EXPECT_TRUE(view->answerLab()->isVisible());
        // Popping without animation leaves the stack bare for the next pass's push.
        m_stack->popViewController(false);
    }
}

TEST_F(PracticeFeedbackTest, AWrittenAnswerTakesTheCandidatesVerdict)
{
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        exec(QStringLiteral("update tQue set userStatus = null, userAnswer = null"));
        QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
        // Two turns from question 1 reach question 3, the written one.
        ASSERT_TRUE(screen->nextBtnAction());
        ASSERT_TRUE(screen->nextBtnAction());
        WenDaView* view = screen->wdView();
        ASSERT_EQ(screen->currentQView(), view);
        // The spy counts answersConfirmed, which must stay silent until the candidate gives a
        // verdict.
        QSignalSpy logged(&screen->model(), &ExamModel::answersConfirmed);

        typeInto(view->answerView(), QStringLiteral("疏通气机"));
        tap(view->okBtn());
        EXPECT_EQ(view->answerLab()->text(),
                  QStringLiteral("参考答案：调畅气机，促进脾胃运化，调畅情志。"));
        EXPECT_TRUE(view->rightBtn()->isVisible());
        EXPECT_TRUE(view->wrongBtn()->isVisible());
        // After OK, the reference answer and both verdict buttons show, but nothing is marked in
        // the bank yet.
        EXPECT_TRUE(status(3).isEmpty()) << "answered, not marked yet";
        EXPECT_EQ(logged.size(), 0);
        shoot(QStringLiteral("written-awaiting-verdict"));

        tap(view->wrongBtn());
        // The wrong button stores status "1" together with the typed answer, and emits one
        // confirmation whose first entry has right set to false.
        EXPECT_EQ(status(3), u"1") << "wrong";
        EXPECT_EQ(value(QStringLiteral("select userAnswer from tQue where queId = 3")),
                  u"疏通气机");
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged.at(0).at(0).value<QList<ConfirmedAnswer>>().at(0).right,
                  std::optional<bool>(false));
        EXPECT_FALSE(view->rightBtn()->isVisible());
        EXPECT_TRUE(view->answerLab()->text().endsWith(QStringLiteral("答题错误，继续努力！")));

        // Shown again after a page turn, it keeps the verdict.
        ASSERT_TRUE(screen->nextBtnAction());
        ASSERT_TRUE(screen->preBtnAction());
        ASSERT_TRUE(screen->nextBtnAction());
        EXPECT_EQ(status(3), u"1");
        m_stack->popViewController(false);

        // It is among the wrong questions now (with the blanks shown unanswered).
        practise(PracticeMode::WrongQuestions);
        QStringList wrongIds;
        for (const QuestionPtr& question : run().questionArray())
            wrongIds.append(question->medicalId);
        EXPECT_TRUE(wrongIds.contains(QStringLiteral("3"))) << wrongIds.join(u',').toStdString();
        m_stack->popViewController(false);
    }
}

TEST_F(PracticeFeedbackTest, TheRightOptionAndAWrongPickShowInTheirColours)
{
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
        // Three turns from question 1 reach question 4, the choice one.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(screen->nextBtnAction());
        NormalSelectView* view = screen->qView();
        ASSERT_EQ(screen->currentQView(), view);
        const QList<QPointer<SelectView>>& rows = view->choiceView()->selectCtrl()->selectArray;
        ASSERT_EQ(rows.size(), 4);
        // Row 3 is D; the right answer is B, row 1.
        tap(rows[3]); // 肾, the right one is 心 (B)
        for (const QPointer<SelectView>& row : rows)
            EXPECT_EQ(row->mark(), SelectView::Mark::None) << "no marks before the verdict";
        tap(view->okBtn());
        // After OK, row 1 is marked right and row 3 wrong, and the other rows stay unmarked.
        const SelectView::Mark expected[] = {SelectView::Mark::None, SelectView::Mark::Right,
                                             SelectView::Mark::None, SelectView::Mark::Wrong};
        const Palette& colours = Theme::current();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i]->mark(), expected[i]) << "row " << i;
            // The row is drawn in its colour at a point free of text and tick.
            const QColor drawn = rows[i]->grab().toImage().pixelColor(rows[i]->width() - 3, 3);
            const QColor wanted = expected[i] == SelectView::Mark::Right   ? colours.rightChoice
                                  : expected[i] == SelectView::Mark::Wrong ? colours.wrongChoice
                                                                           : QColor();
            // Unmarked rows have no required colour, so only marked rows are compared.
            if (wanted.isValid()) {
                EXPECT_EQ(drawn.name(), wanted.name()) << "row " << i;
            }
        }
        shoot(QStringLiteral("choice-wrong-pick"));
        m_stack->popViewController(false);
    }
}

TEST_F(PracticeFeedbackTest, TheHeaderTellsThePlaceInTheRunAndFitsAtEveryFontSize)
{
    // Taps on the next and previous buttons must move the position label by one in each direction.
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    EXPECT_EQ(screen->numberLab()->text(), QStringLiteral("第1题  题型:[填空题]"));
    EXPECT_EQ(screen->positionLab()->text(), QStringLiteral("第1题 / 共4题"));
    tap(screen->nextBtn());
    EXPECT_EQ(screen->positionLab()->text(), QStringLiteral("第2题 / 共4题"));
    EXPECT_EQ(screen->numberLab()->text(), QStringLiteral("第2题  题型:[填空题]"));
    tap(screen->nextBtn());
    EXPECT_EQ(screen->positionLab()->text(), QStringLiteral("第3题 / 共4题"));
    tap(screen->preBtn());
    EXPECT_EQ(screen->positionLab()->text(), QStringLiteral("第2题 / 共4题"));
    m_stack->popViewController(false);

    // Each font size from 10 to 20 gets a fresh screen showing the written question.
    for (int size = 10; size <= 20; ++size) {
        m_app.setCommonFontSize(float(size));
        QuestionViewController* practice = practise(PracticeMode::ChapterPractice);
        for (int i = 0; i < 3; ++i)
            practice->nextBtnAction(); // the written question: the longest type name
        // Both header labels must end at or left of the record button's left edge.
        const int noteLeft = practice->recordBtn()->geometry().left();
        for (QLabel* label : {practice->numberLab(), practice->positionLab()}) {
            const QFontMetrics metrics(label->font());
            // The label must be wide enough for its whole text and tall enough for one line of its
            // font.
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
                << "font " << size << ": " << label->text().toStdString();
            EXPECT_GE(label->height(), metrics.height()) << "font " << size;
            EXPECT_LE(label->geometry().right(), noteLeft) << "font " << size;
        }
        // The header's bottom must not go below the top of the question view.
        EXPECT_LE(practice->positionLab()->geometry().bottom(),
                  practice->currentQView()->geometry().top())
            << "font " << size << ": the question starts under the header";
        m_stack->popViewController(false);
    }
    // The font size is set back to 14 after the loop has left it at 20.
    m_app.setCommonFontSize(14);
}

} // namespace
