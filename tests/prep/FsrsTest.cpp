/*
 * Drives Fsrs::review and Fsrs::reviewWithSteps from a default-constructed card through fixed
 * rating sequences, then checks interval, stability, difficulty, due time and counters against
 * reference numbers. Each review takes the card returned by the one before, so every expectation
 * depends on the ratings that came earlier. Other tests cover how ratingOf maps a wrong answer,
 * how a lapse is counted, the same-day learning steps and the retrievability curve.
 */
#include "prep/Fsrs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Fsrs::Rating;
// One-letter aliases keep each rating row of the sequence tables on a line or two.
constexpr Rating A = Rating::Again;
constexpr Rating H = Rating::Hard;
constexpr Rating G = Rating::Good;
constexpr Rating E = Rating::Easy;

// The vectors run in parallel: entry i of intervals, stability and difficulty is the card after
// ratings[i]. The loop reads them with at(), so a table that is too short throws out_of_range
// instead of passing unchecked.
struct Sequence {
    const char* name;
    std::vector<Rating> ratings;
    std::vector<int> intervals;
    std::vector<double> stability;
    std::vector<double> difficulty;
};

// Reference values of the FSRS authors: ts-fsrs, __tests__/impl/long-term_scheduler.test.ts
// (tests test1 to test5: the long-term scheduler, each review on the day it fell due),
// with the parameters of that test.
const Fsrs::Parameters kReferenceParameters{{0.4197, 1.1869, 3.0412, 15.2441, 7.1434, 0.6477,
                                             1.0007, 0.0674, 1.6597, 0.1712, 1.1178, 2.0225, 0.0904,
                                             0.3025, 2.1214, 0.2498, 2.9466, 0.4891, 0.6468}};

const std::vector<Sequence> kSequences = {
    {"test1",
     {G, G, G, G, G, G, A, A, G, G, G, G, G},
     {3, 13, 48, 155, 445, 1158, 17, 3, 11, 37, 112, 307, 773},
     {3.0412, 13.09130698, 48.15848988, 154.93732625, 445.05562739, 1158.07779739, 16.63063166,
      3.01732209, 11.42247264, 37.37521902, 111.8752758, 306.5974569, 772.94026648},
     {4.49094334, 4.26664289, 4.05746029, 3.86237659, 3.68044154, 3.51076891, 4.69833071,
      5.55956298, 5.26323756, 4.98688448, 4.72915759, 4.4888015, 4.26464541}},
    {"test2",
     {A, H, G, E, A, H, G, E},
     {1, 2, 6, 41, 4, 7, 21, 133},
     {0.4197, 1.0344317, 5.5356759, 41.0033667, 4.46605519, 6.67743292, 20.88868155, 132.81849454},
     {7.1434, 7.03653841, 6.64066485, 5.92312772, 6.44779861, 6.45995078, 6.10293922, 5.36588547}},
    {"test3",
     {H, G, E, A, H, G, E, A},
     {2, 7, 54, 5, 8, 26, 171, 8},
     {1.1869, 6.59167572, 53.76078737, 5.0853693, 8.09786749, 25.52991279, 171.16195166,
      8.11072373},
     {6.23225985, 5.89059466, 5.14583392, 5.884097, 5.99269555, 5.667177, 4.91430736, 5.71619151}},
    {"test4",
     {G, E, A, H, G, E, A, H},
     {3, 33, 4, 7, 26, 193, 9, 14},
     {3.0412, 32.65484522, 4.22256838, 7.2325009, 25.52681746, 193.36618775, 8.63899847,
      14.31323867},
     {4.49094334, 3.69538259, 4.83221448, 5.12078462, 4.85403286, 4.07165035, 5.1050878,
      5.34697075}},
    {"test5",
     {E, A, H, G, E, A, H, G},
     {15, 3, 6, 27, 240, 10, 17, 60},
     {15.2441, 3.25621013, 6.32684549, 26.56339029, 239.70462771, 9.75621519, 17.06035531,
      59.59547542},
     {1.16304343, 2.99573557, 3.59851762, 3.43436666, 2.60045771, 4.03816348, 4.46259158,
      4.24020203}},
};

// A fixed start makes every due date in the tests reproducible.
const QDateTime kStart(QDate(2022, 12, 29), QTime(12, 30));

TEST(FsrsTest, ReviewsOnTheDueDayFollowTheReferenceSequences)
{
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        Fsrs::Card card;
        QDateTime now = kStart;
        for (std::size_t i = 0; i < sequence.ratings.size(); ++i) {
            SCOPED_TRACE(i);
            // The next review is set to the previous due time, so the days elapsed always equal
            // the last scheduledDays, as the reference sequences assume.
            card = Fsrs::review(card, sequence.ratings.at(i), now, kReferenceParameters);
            EXPECT_EQ(card.scheduledDays, sequence.intervals.at(i));
            // The reference keeps eight decimals between reviews.
            EXPECT_NEAR(card.stability, sequence.stability.at(i), 1e-6 * card.stability + 1e-7);
            EXPECT_NEAR(card.difficulty, sequence.difficulty.at(i), 1e-6);
            // Due is the review time plus whole days, so the 12:30 time of day carries through the
            // whole sequence.
            EXPECT_EQ(card.due, now.addDays(card.scheduledDays));
            // reps starts at 1 after the first review and counts every review, lapses included.
            EXPECT_EQ(card.reps, int(i) + 1);
            now = card.due;
        }
    }
}

// The first review of a new card with the published FSRS-5 defaults: ts-fsrs,
// __tests__/FSRS-5.test.ts, "first repeat" (stability and difficulty per rating).
TEST(FsrsTest, FirstReviewWithTheDefaultsFollowsTheReference)
{
    struct Row {
        Rating rating;
        double stability;
        double difficulty;
    };
    const Row rows[] = {{A, 0.40255, 7.1949},
                        {H, 1.18385, 6.48830527},
                        {G, 3.173, 5.28243442},
                        {E, 15.69105, 3.22450159}};
    for (const Row& row : rows) {
        // An empty card and no parameters argument make this the first review with the built-in
        // defaults.
        const Fsrs::Card card = Fsrs::review({}, row.rating, kStart);
        // A near-exact comparison fits here because the first stability is one weight taken
        // directly. In the sequences above, Again, Hard, Good and Easy first give 0.4197, 1.1869,
        // 3.0412 and 15.2441, the first four parameters.
        EXPECT_DOUBLE_EQ(card.stability, row.stability);
        EXPECT_NEAR(card.difficulty, row.difficulty, 1e-7);
        EXPECT_EQ(card.state, Fsrs::State::Review);
        EXPECT_EQ(card.lapses, 0);
    }
}

TEST(FsrsTest, AWrongFirstAnswerFallsDueTheNextDay)
{
    // Only the date is compared, so the test holds whatever time of day the card falls due.
    const Fsrs::Card card = Fsrs::review({}, Fsrs::ratingOf(false), kStart);
    EXPECT_EQ(card.due.date(), kStart.date().addDays(1));
}

TEST(FsrsTest, ALapseIsCountedAndShortensTheInterval)
{
    Fsrs::Card card = Fsrs::review({}, G, kStart);
    card = Fsrs::review(card, G, card.due);
    const int before = card.scheduledDays;
    // Again after two Good reviews is a lapse on a card already in Review, unlike Again on a new
    // card.
    card = Fsrs::review(card, A, card.due);
    EXPECT_EQ(card.lapses, 1);
    EXPECT_LT(card.scheduledDays, before);
}

// The short-term scheduler of the FSRS authors: ts-fsrs, __tests__/FSRSV5.test.ts,
// "memory state" (Again, then Good the same day twice, then Good after 1, 3,
// 8 and 21 days; the Good card after that) and "first repeat" (the states and
// days of a new card's first review), with the parameters of those tests.
TEST(FsrsTest, SameDayReviewsFollowTheShortTermReference)
{
    const Fsrs::Parameters parameters{{0.4197, 1.1869, 3.0412, 15.2441, 7.1434, 0.6477, 1.0007,
                                       0.0674, 1.6597, 0.1712, 1.1178, 2.0225, 0.0904, 0.3025,
                                       2.1214, 0.2498, 2.9466, 0.4891, 0.6468}};
    struct Step {
        Rating rating;
        int daysAfter; // until the next review
    };
    // daysAfter moves the clock after its review, so the first two steps are on the start day and
    // the last Good comes 21 days after the one before.
    const Step steps[] = {{A, 0}, {G, 0}, {G, 1}, {G, 3}, {G, 8}, {G, 21}, {G, 0}};
    Fsrs::Card card;
    QDateTime now = kStart;
    for (const Step& step : steps) {
        card = Fsrs::reviewWithSteps(card, step.rating, now, parameters);
        now = now.addDays(step.daysAfter);
    }
    EXPECT_NEAR(card.stability, 71.4554, 1e-4);
    EXPECT_NEAR(card.difficulty, 5.0976, 1e-4);

    struct First {
        Rating rating;
        Fsrs::State state;
        int scheduledDays;
    };
    // Again, Hard and Good keep a new card in same-day learning with 0 days. Easy leaves it at
    // once with 15 days, rounded from the 15.2441 Easy weight.
    const First firsts[] = {{A, Fsrs::State::Learning, 0},
                            {H, Fsrs::State::Learning, 0},
                            {G, Fsrs::State::Learning, 0},
                            {E, Fsrs::State::Review, 15}};
    for (const First& first : firsts) {
        const Fsrs::Card reviewed = Fsrs::reviewWithSteps({}, first.rating, kStart, parameters);
        EXPECT_EQ(reviewed.state, first.state);
        EXPECT_EQ(reviewed.scheduledDays, first.scheduledDays);
    }
}

// A mistake comes back the same day, after the step, and a lapse leaves the
// long-term schedule for a step too.
TEST(FsrsTest, AWrongAnswerComesBackAfterTheStep)
{
    Fsrs::Card card = Fsrs::reviewWithSteps({}, Fsrs::ratingOf(false), kStart);
    EXPECT_EQ(card.due, kStart.addSecs(Fsrs::kStepMinutes * 60));
    EXPECT_EQ(card.state, Fsrs::State::Learning);
    card = Fsrs::reviewWithSteps(card, Fsrs::ratingOf(true), card.due);
    EXPECT_EQ(card.state, Fsrs::State::Review);
    EXPECT_GE(card.scheduledDays, 1);
    card = Fsrs::reviewWithSteps(card, Fsrs::ratingOf(false), card.due);
    EXPECT_EQ(card.state, Fsrs::State::Relearning);
    EXPECT_EQ(card.lapses, 1);
    EXPECT_EQ(card.scheduledDays, 0);
}

TEST(FsrsTest, RecallIsNinetyPercentAfterStabilityDays)
{
    // The first argument is the days elapsed and the second the stability: at elapsed equal to
    // stability, recall is 0.9. At 0 days it is exactly 1, and past the stability it falls below
    // 0.9.
    EXPECT_NEAR(Fsrs::retrievability(10, 10), 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(Fsrs::retrievability(0, 3), 1.0);
    EXPECT_LT(Fsrs::retrievability(30, 10), 0.9);
}

} // namespace
