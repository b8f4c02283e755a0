#include "server/SignInThrottle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kAccount = QStringLiteral("li_ming");
const QString kAddress = QStringLiteral("10.0.0.1");

SignInThrottle::Policy policy()
{
    SignInThrottle::Policy policy;
    policy.freeFailuresPerAccount = 3;
    policy.freeFailuresPerAddress = 5;
    policy.firstWait = 1s;
    policy.longestWait = 8s;
    policy.forgetAfter = 60s;
    return policy;
}

TEST(SignInThrottleTest, FreeFailuresThenWaitsThatDoubleUpToTheLongest)
{
    SignInThrottle throttle(policy());
    auto now = SignInThrottle::Clock::time_point() + 1000s;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(throttle.waitBefore(kAccount, kAddress, now), 0s) << "failure " << i;
        throttle.recordFailure(kAccount, kAddress, now);
    }
    EXPECT_EQ(throttle.waitBefore(kAccount, kAddress, now), 0s) << "the fourth attempt is free";
    const std::chrono::seconds expected[] = {1s, 2s, 4s, 8s, 8s};
    for (std::chrono::seconds wait : expected) {
        throttle.recordFailure(kAccount, QStringLiteral("10.0.0.%1").arg(wait.count()), now);
        EXPECT_EQ(throttle.waitBefore(kAccount, QStringLiteral("10.9.9.9"), now), wait);
        now += wait;
        EXPECT_EQ(throttle.waitBefore(kAccount, QStringLiteral("10.9.9.9"), now), 0s);
    }
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("other"), QStringLiteral("10.9.9.9"), now), 0s)
        << "other accounts from other addresses are untouched";
}

TEST(SignInThrottleTest, AnAddressGuessingManyNamesIsSlowedToo)
{
    SignInThrottle throttle(policy());
    const auto now = SignInThrottle::Clock::time_point() + 1000s;
    for (int i = 0; i < 6; ++i)
        throttle.recordFailure(QStringLiteral("name%1").arg(i), kAddress, now);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("fresh"), kAddress, now), 1s);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("fresh"), QStringLiteral("10.0.0.2"), now), 0s);
}

TEST(SignInThrottleTest, SuccessAndTimeForgetFailures)
{
    SignInThrottle throttle(policy());
    auto now = SignInThrottle::Clock::time_point() + 1000s;
    for (int i = 0; i < 4; ++i)
        throttle.recordFailure(kAccount, QStringLiteral("10.0.1.%1").arg(i), now);
    EXPECT_GT(throttle.waitBefore(kAccount, kAddress, now), 0s);
    throttle.recordSuccess(kAccount);
    EXPECT_EQ(throttle.waitBefore(kAccount, kAddress, now), 0s);

    for (int i = 0; i < 4; ++i)
        throttle.recordFailure(kAccount, QStringLiteral("10.0.2.%1").arg(i), now);
    now += 61s;
    throttle.recordFailure(kAccount, kAddress, now);
    EXPECT_EQ(throttle.waitBefore(kAccount, QStringLiteral("10.0.3.1"), now), 0s)
        << "a failure long after the others starts a new count";
}

} // namespace
