#pragma once

#include <QDateTime>

#include <array>

// FSRS, the Free Spaced Repetition Scheduler (version 5), on whole days: a
// card's memory is its stability (the days until recall falls to 90 %) and
// its difficulty (1 to 10); each review moves both and sets the next due day
// so that recall is expected at the desired retention then. Pure functions:
// the moment of a review is always passed in.
namespace Fsrs {

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// Learning and Relearning: the card is on a short-term step (minutes, the
// same day) after a new card's first answer or a lapse.
enum class State { New = 0, Review = 1, Learning = 2, Relearning = 3 };

// The short-term step: how soon a card answered Again (or Hard while on a
// step) comes back the same day.
constexpr int kStepMinutes = 10;

// Counts (reps, lapses) never grow past this.
constexpr int kMaxCount = 1'000'000;

struct Card {
    double stability = 0;
    double difficulty = 0;
    QDateTime due;        // invalid while new
    QDateTime lastReview; // invalid while new
    int scheduledDays = 0;
    int reps = 0;
    int lapses = 0;
    State state = State::New;

    bool operator==(const Card&) const = default;
};

struct Parameters {
    std::array<double, 19> w;
    double desiredRetention = 0.9;
    int maximumInterval = 36500;

    // The published FSRS-5 defaults.
    static const Parameters& defaults();
};

// The probability of recall elapsedDays after a review that left stability.
double retrievability(double elapsedDays, double stability);

// The card after a review rated rating at now. Days elapsed count calendar
// days between the last review and now.
Card review(const Card& card, Rating rating, const QDateTime& now,
            const Parameters& parameters = Parameters::defaults());

// The card after a review as review() gives it, with FSRS-5's short-term
// scheduling: a review on the day of the last one moves stability by
// S·e^(w17·(G−3+w18)); Again, and Hard on a step, put the card on a step of
// kStepMinutes (scheduledDays 0, due the same day); Good or Easy on a step,
// and Easy on a new card, bring it to the long-term schedule.
Card reviewWithSteps(const Card& card, Rating rating, const QDateTime& now,
                     const Parameters& parameters = Parameters::defaults());

// A marked answer as a rating: a wrong one is forgotten, a right one recalled.
constexpr Rating ratingOf(bool right)
{
    return right ? Rating::Good : Rating::Again;
}

} // namespace Fsrs
