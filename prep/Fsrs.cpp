#include "prep/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace Fsrs {
namespace {

// The forgetting curve R(t, S) = (1 + FACTOR·t/S)^DECAY, with FACTOR chosen
// so that R(S, S) = 0.9.
constexpr double kDecay = -0.5;
const double kFactor = std::pow(0.9, 1 / kDecay) - 1;

double clampDifficulty(double difficulty)
{
    return std::clamp(difficulty, 1.0, 10.0);
}

int grade(Rating rating)
{
    return int(rating);
}

// D0(G) = w4 − e^(w5·(G−1)) + 1; left unclamped where it serves as the
// target of mean reversion.
double initialDifficulty(const Parameters& p, Rating rating)
{
    return p.w[4] - std::exp(p.w[5] * (grade(rating) - 1)) + 1;
}

// A rating moves difficulty by −w6·(G−3), damped as it nears 10, then
// reverts a little towards the difficulty of a first Easy.
double nextDifficulty(const Parameters& p, double difficulty, Rating rating)
{
    const double delta = -p.w[6] * (grade(rating) - 3);
    const double damped = difficulty + delta * (10 - difficulty) / 9;
    const double reverted = p.w[7] * initialDifficulty(p, Rating::Easy) + (1 - p.w[7]) * damped;
    return clampDifficulty(reverted);
}

double recallStability(const Parameters& p, double difficulty, double stability, double recall,
                       Rating rating)
{
    const double hardPenalty = rating == Rating::Hard ? p.w[15] : 1;
    const double easyBonus = rating == Rating::Easy ? p.w[16] : 1;
    return stability * (1 + std::exp(p.w[8]) * (11 - difficulty) * std::pow(stability, -p.w[9]) *
                                (std::exp((1 - recall) * p.w[10]) - 1) * hardPenalty * easyBonus);
}

// After a lapse; never above what a same-day Again would leave.
double forgetStability(const Parameters& p, double difficulty, double stability, double recall)
{
    const double longTerm = p.w[11] * std::pow(difficulty, -p.w[12]) *
                            (std::pow(stability + 1, p.w[13]) - 1) *
                            std::exp((1 - recall) * p.w[14]);
    return std::min(longTerm, stability / std::exp(p.w[17] * p.w[18]));
}

double shortTermStability(const Parameters& p, double stability, Rating rating)
{
    return stability * std::exp(p.w[17] * (grade(rating) - 3 + p.w[18]));
}

int interval(const Parameters& p, double stability)
{
    const double days = stability / kFactor * (std::pow(p.desiredRetention, 1 / kDecay) - 1);
    // Bounded before rounding: a huge or undefined figure has no integer.
    if (!(days >= 1))
        return 1;
    return int(std::lround(std::min(days, double(p.maximumInterval))));
}

} // namespace

const Parameters& Parameters::defaults()
{
    static const Parameters parameters{{0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604,
                                        0.0046, 1.54575, 0.1192, 1.01925, 1.9395, 0.11, 0.29605,
                                        2.2698, 0.2315, 2.9898, 0.51655, 0.6621}};
    return parameters;
}

double retrievability(double elapsedDays, double stability)
{
    if (stability <= 0)
        return 0;
    return std::pow(1 + kFactor * std::max(elapsedDays, 0.0) / stability, kDecay);
}

Card review(const Card& card, Rating rating, const QDateTime& now, const Parameters& p)
{
    constexpr std::array kRatings{Rating::Again, Rating::Hard, Rating::Good, Rating::Easy};
    std::array<double, 4> stability{};
    std::array<double, 4> difficulty{};
    const bool fresh = card.state == State::New || !card.lastReview.isValid();
    const double elapsed =
        fresh ? 0 : std::max<qint64>(card.lastReview.date().daysTo(now.date()), 0);
    const double recall = retrievability(elapsed, card.stability);
    for (std::size_t i = 0; i < kRatings.size(); ++i) {
        const Rating each = kRatings.at(i);
        if (fresh) {
            stability.at(i) = p.w.at(i);
            difficulty.at(i) = clampDifficulty(initialDifficulty(p, each));
        } else {
            difficulty.at(i) = nextDifficulty(p, card.difficulty, each);
            stability.at(i) =
                each == Rating::Again
                    ? forgetStability(p, card.difficulty, card.stability, recall)
                    : recallStability(p, card.difficulty, card.stability, recall, each);
        }
    }
    // The four intervals keep their order, each at least a day past the one below.
    std::array<int, 4> days{};
    for (std::size_t i = 0; i < days.size(); ++i)
        days.at(i) = interval(p, stability.at(i));
    days[0] = std::min(days[0], days[1]);
    days[1] = std::max(days[1], days[0] + 1);
    days[2] = std::max(days[2], days[1] + 1);
    days[3] = std::max(days[3], days[2] + 1);

    const std::size_t chosen = std::size_t(grade(rating) - 1);
    Card next = card;
    next.stability = stability.at(chosen);
    next.difficulty = difficulty.at(chosen);
    next.scheduledDays = days.at(chosen);
    next.lastReview = now;
    next.due = now.addDays(next.scheduledDays);
    next.reps = std::clamp(card.reps, 0, kMaxCount - 1) + 1;
    if (rating == Rating::Again && !fresh)
        next.lapses = std::clamp(card.lapses, 0, kMaxCount - 1) + 1;
    next.state = State::Review;
    return next;
}

Card reviewWithSteps(const Card& card, Rating rating, const QDateTime& now, const Parameters& p)
{
    const bool fresh = card.state == State::New || !card.lastReview.isValid();
    const bool sameDay = !fresh && card.lastReview.date().daysTo(now.date()) <= 0;
    const bool onStep = card.state == State::Learning || card.state == State::Relearning;
    Card next = review(card, rating, now, p);
    // The same day on the long-term schedule, recall is whole: review()'s
    // stability stands. On a step, the short-term formula moves it.
    if (sameDay && onStep) {
        next.stability = shortTermStability(p, card.stability, rating);
        next.difficulty = nextDifficulty(p, card.difficulty, rating);
    }
    const bool stays = rating == Rating::Again || (rating == Rating::Hard && (onStep || fresh)) ||
                       (rating == Rating::Good && fresh);
    if (stays) {
        next.scheduledDays = 0;
        next.due = now.addSecs(kStepMinutes * 60);
        next.state = fresh || card.state == State::Learning ? State::Learning : State::Relearning;
        // A lapse is counted where the card leaves the long-term schedule.
        next.lapses = rating == Rating::Again && card.state == State::Review
                          ? std::clamp(card.lapses, 0, kMaxCount - 1) + 1
                          : card.lapses;
        return next;
    }
    if (sameDay && onStep) {
        // Graduating the same day: the interval follows the short-term stability.
        next.scheduledDays = std::max(interval(p, next.stability), 1);
        next.due = now.addDays(next.scheduledDays);
    }
    next.state = State::Review;
    return next;
}

} // namespace Fsrs
