#include "server/SignInThrottle.h"
#include "server/RateLimiter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kAccount = QStringLiteral("li_ming");
const QString kAddress = QStringLiteral("10.0.0.1");

SignInThrottle::Policy policy()
{
    SignInThrottle::Policy policy;
    policy.freeFailuresPerPair = 3;
    policy.freeFailuresPerAddress = 5;
    policy.accountBudget = 20;
    policy.slowdown = 700ms;
    policy.firstWait = 1s;
    policy.longestWait = 8s;
    policy.forgetAfter = 60s;
    return policy;
}

SignInThrottle::Clock::time_point start()
{
    return SignInThrottle::Clock::time_point() + 1000s;
}

TEST(SignInThrottleTest, FreeFailuresThenWaitsThatDoubleUpToTheLongest)
{
    SignInThrottle throttle(policy());
    auto now = start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s) << "failure " << i;
        throttle.recordFailure(kAccount, kAddress, now);
    }
    EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s) << "the fourth is free";
    const std::chrono::seconds expected[] = {1s, 2s, 4s, 8s, 8s};
    for (std::chrono::seconds wait : expected) {
        throttle.recordFailure(kAccount, kAddress, now);
        EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, wait);
        now += wait;
        EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s);
    }
}

// Failing from one address never stops the owner signing in from another,
// however many failures there are.
TEST(SignInThrottleTest, AStrangersFailuresNeverLockTheOwnerOut)
{
    SignInThrottle throttle(policy());
    auto now = start();
    const QString owner = QStringLiteral("10.0.9.9");
    for (int i = 0; i < 15; ++i) {
        throttle.recordFailure(kAccount, kAddress, now);
        now += 100ms;
        EXPECT_EQ(throttle.verdict(kAccount, owner, now).refuseFor, 0s) << "failure " << i;
        EXPECT_EQ(throttle.verdict(kAccount, owner, now).slowBy, 0ms) << "within the budget";
    }
    EXPECT_GT(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s) << "the stranger waits";
}

TEST(SignInThrottleTest, BeyondTheAccountsBudgetCleanAddressesAreSlowedNeverRefused)
{
    SignInThrottle throttle(policy());
    const auto now = start();
    // Many addresses, each within its own free failures.
    for (int i = 0; i < 21; ++i)
        throttle.recordFailure(kAccount, QStringLiteral("10.1.0.%1").arg(i), now);
    const SignInThrottle::Verdict clean =
        throttle.verdict(kAccount, QStringLiteral("10.9.9.9"), now);
    EXPECT_EQ(clean.refuseFor, 0s);
    EXPECT_EQ(clean.slowBy, 700ms);
    const SignInThrottle::Verdict guesser =
        throttle.verdict(kAccount, QStringLiteral("10.1.0.3"), now);
    EXPECT_EQ(guesser.refuseFor, 0s) << "one free failure each";
    throttle.recordFailure(kAccount, QStringLiteral("10.1.0.3"), now);
    EXPECT_EQ(throttle.verdict(kAccount, QStringLiteral("10.1.0.3"), now).refuseFor, 1s);
    const SignInThrottle::Verdict otherAccount =
        throttle.verdict(QStringLiteral("other"), QStringLiteral("10.9.9.9"), now);
    EXPECT_EQ(otherAccount.refuseFor, 0s);
    EXPECT_EQ(otherAccount.slowBy, 0ms) << "other accounts are untouched";
}

TEST(SignInThrottleTest, AnAddressGuessingManyNamesIsSlowedToo)
{
    SignInThrottle throttle(policy());
    const auto now = start();
    for (int i = 0; i < 6; ++i)
        throttle.recordFailure(QStringLiteral("name%1").arg(i), kAddress, now);
    EXPECT_EQ(throttle.verdict(QStringLiteral("fresh"), kAddress, now).refuseFor, 1s);
    EXPECT_EQ(throttle.verdict(QStringLiteral("fresh"), QStringLiteral("10.0.0.2"), now).refuseFor,
              0s);
}

TEST(SignInThrottleTest, SuccessAndTimeForgetFailures)
{
    SignInThrottle throttle(policy());
    auto now = start();
    for (int i = 0; i < 4; ++i)
        throttle.recordFailure(kAccount, kAddress, now);
    EXPECT_GT(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s);
    throttle.recordSuccess(kAccount, kAddress);
    EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s);

    for (int i = 0; i < 4; ++i)
        throttle.recordFailure(kAccount, kAddress, now);
    now += 61s;
    throttle.recordFailure(kAccount, kAddress, now);
    EXPECT_EQ(throttle.verdict(kAccount, kAddress, now).refuseFor, 0s)
        << "a failure long after the others starts a new count";
}

TEST(RateLimiterTest, ABurstThenOneEveryIntervalPerKey)
{
    RateLimiter limiter({3, 500ms});
    auto now = RateLimiter::Clock::time_point() + 1000s;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limiter.take(kAddress, now), 0s) << "request " << i;
    EXPECT_EQ(limiter.take(kAddress, now), 1s) << "the wait, rounded up to a second";
    EXPECT_EQ(limiter.take(QStringLiteral("10.0.0.2"), now), 0s) << "other addresses are apart";
    now += 500ms;
    EXPECT_EQ(limiter.take(kAddress, now), 0s) << "one more after the interval";
    EXPECT_GT(limiter.take(kAddress, now), 0s);
    now += 10s;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limiter.take(kAddress, now), 0s) << "refilled to the burst, no more: " << i;
    EXPECT_GT(limiter.take(kAddress, now), 0s);
}

TEST(RateLimiterTest, RefusedRequestsDoNotEarnTokens)
{
    RateLimiter limiter({1, 10s});
    auto now = RateLimiter::Clock::time_point() + 1000s;
    EXPECT_EQ(limiter.take(kAddress, now), 0s);
    for (int i = 0; i < 9; ++i) {
        now += 1s;
        EXPECT_GT(limiter.take(kAddress, now), 0s) << "second " << i;
    }
    now += 1s;
    EXPECT_EQ(limiter.take(kAddress, now), 0s) << "ten seconds after the last token";
}

TEST(RateLimiterTest, AFloodOfAddressesIsBounded)
{
    RateLimiter limiter({2, 1s}, 100);
    const auto now = RateLimiter::Clock::time_point() + 1000s;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(limiter.take(QStringLiteral("10.2.%1.%2").arg(i / 256).arg(i % 256), now), 0s);
}

} // namespace
