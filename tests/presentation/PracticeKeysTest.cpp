// The practice screen's keys, pressed at the real window: each acts as the
// tap or swipe it stands for, nothing acts beneath an alert, and a key during
// a page's slide turns no second page.
#include "engine/ExamModel.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "presentation/NormalSelectView.h"
#include "presentation/PracticeLauncher.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "presentation/TiankongQView.h"
#include "tests/presentation/PracticeFixture.h"
#include "tests/support/TestBank.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <initializer_list>
#include <vector>

namespace {

class PracticeKeysBase : public PracticeScreenTest {
protected:
    void freshBank(const BankContent& content)
    {
        // This counter uses its own keys_bank prefix, so paths never match the fixture's test_bank
        // names. The path saved in SetUp is replaced before install writes the bank.
        static int number = 0;
        m_session->dbModel().saveCurrentDBPath(QStringLiteral("keys_bank%1").arg(++number));
        install(content);
    }
    void press(std::initializer_list<Qt::Key> keys)
    {
        for (Qt::Key key : keys)
            pressKey(key);
    }
    QString favourites()
    {
        // group_concat lists favourite ids comma-joined; with no favourite it yields no value,
        // which reads as empty.
        return value(QStringLiteral("select group_concat(queId) from tQue where userFav = '1'"));
    }
    QString topName()
    {
        // The class name of the top screen, e.g. "QuestionViewController" or
        // "NoteBookViewController".
        return QString::fromLatin1(m_stack->topViewController()->metaObject()->className());
    }
    static QString shownId(const QuestionViewController* screen)
    {
        return screen->shownQuestion() ? screen->shownQuestion()->medicalId : QString();
    }
    static QString answerOf(const QuestionViewController* screen)
    {
        // "-" stands for a shown question without an answer, so it differs from the empty string
        // given when no question is shown.
        return screen->shownQuestion() ? screen->shownQuestion()->currentAnswer.value_or(u"-"_qs)
                                       : QString();
    }
};

// Chapter 2 with two fill-in questions.
BankContent fillIns()
{
    TestBank::Builder bank;
    // Both questions are in a type-10 group, the fill-in type, so neither has options.
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("藏象"), 1).group(20, 2, 10);
    bank.question(1, 20, QStringLiteral("肝藏____。"), QStringLiteral("血"));
    bank.question(2, 20, QStringLiteral("心主____。"), QStringLiteral("血脉"));
    return bank.content;
}

// What a case looks at once its keys are pressed.
enum class Effect { Shown, Answer, Stored, Favourites, Top };

struct KeyCase {
    const char* name;
    int type; // 1 single choice, 6 multiple choice; questions 1 ("A,C") and 2 ("B")
    // The keys are pressed in order at the window.
    std::vector<Qt::Key> keys;
    Effect effect;
    // Read as UTF-8 and compared with what effect selects.
    const char* expected;
};

class PracticeKeysTable : public PracticeKeysBase, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PracticeKeysTable, TheKeyActsAsItsTap)
{
    const KeyCase& c = GetParam();
    // Each case gets a fresh bank of two questions with options A to D.
    freshBank(choiceChapter(c.type, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    ASSERT_EQ(shownId(screen), u"1");
    for (Qt::Key key : c.keys)
        pressKey(key);
    // None of the keys may raise an alert.
    EXPECT_EQ(alertCount(), 0);
    QString seen;
    switch (c.effect) {
    case Effect::Shown: seen = shownId(screen); break;
    case Effect::Answer: seen = answerOf(screen); break;
    case Effect::Stored:
        // The stored status and answer are joined by a colon, with "-" for no answer; "2:A,C" is
        // status 2 with answer A,C.
        seen = value(QStringLiteral("select userStatus || ':' || ifnull(userAnswer, '-') from "
                                    "tQue where queId = 1"));
        break;
    case Effect::Favourites: seen = favourites(); break;
    case Effect::Top: seen = topName(); break;
    }
    EXPECT_EQ(seen, QString::fromUtf8(c.expected));
}

// In these cases, letters pick an option and digits pick by position. On multiple choice, picks
// toggle: A, 3, B, 1 ticks A, C and B, then unticks A, leaving B,C. On single choice a new pick
// replaces the old one, but picking the ticked one again keeps it (D then 4 stays D). E and 5 go
// past four options and pick nothing. After A and Enter, the later 3 and Enter leave the stored A
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, PracticeKeysTable,
    ::testing::Values(
        KeyCase{"right_turns_forward", 1, {Qt::Key_Right}, Effect::Shown, "2"},
        KeyCase{"left_turns_back", 1, {Qt::Key_Right, Qt::Key_Left}, Effect::Shown, "1"},
        KeyCase{"page_down_turns_forward", 1, {Qt::Key_PageDown}, Effect::Shown, "2"},
        KeyCase{"page_up_turns_back", 1, {Qt::Key_PageDown, Qt::Key_PageUp}, Effect::Shown, "1"},
        KeyCase{"letter_then_digit_single", 1, {Qt::Key_B, Qt::Key_3}, Effect::Answer, "C"},
        KeyCase{"the_ticked_single_stays", 1, {Qt::Key_D, Qt::Key_4}, Effect::Answer, "D"},
        KeyCase{"multiple_ticks_and_unticks",
                6,
                {Qt::Key_A, Qt::Key_3, Qt::Key_B, Qt::Key_1},
                Effect::Answer,
                "B,C"},
        KeyCase{"past_the_last_option", 1, {Qt::Key_E, Qt::Key_5}, Effect::Answer, "-"},
        KeyCase{
            "return_confirms", 6, {Qt::Key_A, Qt::Key_3, Qt::Key_Return}, Effect::Stored, "2:A,C"},
        KeyCase{"enter_confirms_once",
                6,
                {Qt::Key_A, Qt::Key_Enter, Qt::Key_3, Qt::Key_Enter},
                Effect::Stored,
                "1:A"},
        KeyCase{"unconfirmed_is_only_glanced", 6, {Qt::Key_A, Qt::Key_3}, Effect::Stored, "1:-"},
        KeyCase{"c_is_the_option_on_a_choice", 1, {Qt::Key_C}, Effect::Answer, "C"},
        KeyCase{"s_marks_the_favourite", 1, {Qt::Key_S}, Effect::Favourites, "1"},
        KeyCase{"s_again_clears_it", 1, {Qt::Key_S, Qt::Key_S}, Effect::Favourites, ""},
        KeyCase{"s_marks_the_shown_one", 1, {Qt::Key_Right, Qt::Key_S}, Effect::Favourites, "2"},
        KeyCase{"n_opens_the_note", 1, {Qt::Key_N}, Effect::Top, "NoteBookViewController"},
        KeyCase{"escape_goes_back", 1, {Qt::Key_Escape}, Effect::Top, "ViewController"},
        KeyCase{"other_keys_do_nothing",
                1,
                {Qt::Key_F, Qt::Key_6, Qt::Key_Space},
                Effect::Top,
                "QuestionViewController"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PracticeKeysBase, UnderAnAlertKeysActOnNothingBeneath)
{
    freshBank(choiceChapter(1, 4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    // The first Right turns to question 2 of two; the second raises the alert.
    press({Qt::Key_Right, Qt::Key_Right});
    ASSERT_EQ(alertMessage(), QStringLiteral("已经是最后一题了"));
    // Every one of these keys is swallowed while the alert shows: no turn, pick, favourite, note
    // or card.
    press({Qt::Key_Left, Qt::Key_PageUp, Qt::Key_A, Qt::Key_2, Qt::Key_S, Qt::Key_N, Qt::Key_C});
    EXPECT_EQ(alertCount(), 1);
    EXPECT_EQ(shownId(screen), u"2");
    EXPECT_EQ(answerOf(screen), u"-");
    EXPECT_EQ(favourites(), QString());
    EXPECT_EQ(topName(), u"QuestionViewController");
    // Escape closes the alert and nothing more.
    pressKey(Qt::Key_Escape);
    ASSERT_EQ(alertCount(), 0) << "Escape is the alert's";
    EXPECT_EQ(topName(), u"QuestionViewController") << "and goes no further";
    // With the alert gone, A answers question 2 and S marks it as a favourite.
    press({Qt::Key_A, Qt::Key_S});
    EXPECT_EQ(answerOf(screen), u"A") << "with the alert gone the keys are the screen's again";
    EXPECT_EQ(favourites(), u"2");
}

TEST_F(PracticeKeysBase, AKeyDuringASlideTurnsNoSecondPage)
{
    freshBank(twoChapters(4));
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    // Animations were made instant by SetUp; turning them back on makes the page slide take time.
    Animations::setInstant(false);
    // Four keys during one slide: only the first turns a page.
    press({Qt::Key_Right, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Left});
    EXPECT_TRUE(screen->isSliding());
    EXPECT_EQ(shownId(screen), u"2") << "one turn while the page slides";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isSliding(); }, 5000));
    pressKey(Qt::Key_Right);
    EXPECT_EQ(shownId(screen), u"3") << "the next key after the slide turns again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isSliding(); }, 5000));
    // The tap is checked by pointOf, so a leftover sliding page over the next button would fail
    // the test.
    tap(screen->nextBtn());
    EXPECT_EQ(shownId(screen), u"4") << "the slid page left nothing over the buttons";
}

TEST_F(PracticeKeysBase, AMockPaperKeepsAConfirmedChoiceFromKeys)
{
    freshBank(choiceChapter(1, 4));
    // The mock paper's type and category sets are saved before the run starts.
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("2")}});
    m_session->dbModel().saveCategorySet({{QStringLiteral("2"), QStringLiteral("1")}});
    QuestionViewController* screen = practise(PracticeMode::MockExam);
    // A is confirmed with Return; B and 3 afterwards leave the answer at A.
    press({Qt::Key_A, Qt::Key_Return, Qt::Key_B, Qt::Key_3});
    EXPECT_EQ(answerOf(screen), u"A") << "a confirmed answer is final";
}

// C opens the card of the chapter a chapter run walks, from a question
// without options; a list handed over ready-made has no card.
TEST_F(PracticeKeysBase, COpensTheAnswerCardOfTheRunsChapter)
{
    freshBank(fillIns());
    QuestionViewController* chapter = practise(PracticeMode::ChapterPractice);
    // A fill-in question has no options, so C cannot be taken as an option letter here.
    ASSERT_EQ(chapter->currentQView(), chapter->tkQView());
    pressKey(Qt::Key_C);
    auto* card = qobject_cast<QuestionCardViewController*>(m_stack->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), QStringLiteral("题卡"));
    // The card lists both questions of the chapter.
    EXPECT_EQ(card->sourceList().size(), 2);
    // The push transition must finish before the back button is tapped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_stack->isInTransition(); }, 5000));
    tapBack();
    ASSERT_EQ(m_stack->topViewController(), chapter);
    // A one-question list is opened at index 0 with its own title; it is a new screen, not the
    // chapter one.
    PracticeLauncher::openList(m_stack, m_session, {chapter->shownQuestion()}, 0,
                               QStringLiteral("搜索"));
    auto* list = qobject_cast<QuestionViewController*>(m_stack->topViewController());
    ASSERT_TRUE(list && list != chapter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_stack->isInTransition(); }, 5000));
    // On the ready-made list C opens nothing, so the list stays on top.
    pressKey(Qt::Key_C);
    EXPECT_EQ(m_stack->topViewController(), list);
}

// Return in a blank moves on to the next blank; from the last it confirms the
// answer, and the keys go back to the page, where → and C work at once.
TEST_F(PracticeKeysBase, ReturnWalksTheBlanksAndConfirmsFromTheLast)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("藏象"), 1).group(20, 2, 10);
    // Two blanks, joined by ‖ in the expected answer.
    bank.question(1, 20, QStringLiteral("心主____，其华在____。"), QStringLiteral("血脉‖面"));
    bank.question(2, 20, QStringLiteral("肝藏____。"), QStringLiteral("血"));
    freshBank(bank.content);
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    const QList<QLineEdit*> blanks = screen->tkQView()->tkView()->fields();
    ASSERT_EQ(blanks.size(), 2);
    tap(blanks.at(0));
    // keyClicks types straight into the blank; pressKey then sends Return through the window to
    // whatever has focus.
    QTest::keyClicks(blanks.at(0), QStringLiteral("xm"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), blanks.at(1)) << "on to the second blank";
    // Moving to the next blank stores nothing yet.
    EXPECT_EQ(value(QStringLiteral("select ifnull(userAnswer, '-') from tQue where queId = 1")),
              u"-")
        << "not confirmed yet";
    QTest::keyClicks(blanks.at(1), QStringLiteral("m"));
    pressKey(Qt::Key_Return);
    // Return in the last blank confirms both blanks, joined by ‖.
    EXPECT_EQ(value(QStringLiteral("select userAnswer from tQue where queId = 1")), u"xm‖m");
    // Focus goes back to the page, so the next → turns at once.
    EXPECT_EQ(QApplication::focusWidget(), screen->view()) << "the keys are the page's again";
    pressKey(Qt::Key_Right);
    EXPECT_EQ(shownId(screen), u"2");
}

TEST_F(PracticeKeysBase, AFieldKeepsItsTyping)
{
    freshBank(fillIns());
    QuestionViewController* screen = practise(PracticeMode::ChapterPractice);
    ASSERT_EQ(screen->currentQView(), screen->tkQView());
    QLineEdit* field = screen->tkQView()->tkView()->fields().at(0);
    tap(field);
    // With the field focused, S, C and → are typing: the text is "sc", no favourite is set, and no
    // card opens.
    press({Qt::Key_S, Qt::Key_C, Qt::Key_Right});
    EXPECT_EQ(field->text(), u"sc");
    EXPECT_EQ(favourites(), QString());
    EXPECT_EQ(topName(), u"QuestionViewController");
    // Tapping the number label takes focus away from the field.
    tap(screen->numberLab());
    pressKey(Qt::Key_S);
    EXPECT_EQ(favourites(), u"1") << "a tap beside the field gives the keys back";
}

} // namespace
