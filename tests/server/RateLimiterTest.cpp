/*
 * Passes its own times to the limiter, so nothing sleeps: an answer of zero lets the request
 * through, a positive one is the seconds to wait. One test spends and refills a bucket, the other
 * takes a slow rate and a rate of zero.
 */
#include "server/RateLimiter.h"

#include <gtest/gtest.h>

namespace tovira::server {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, ABurstPassesThenTheRateRefillsAndClientsAreApart) {
    RateLimiter limiter(2, 3);
    auto t0 = RateLimiter::Clock::time_point{} + 100s;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Admit("a", t0), 0) << i;
    EXPECT_EQ(limiter.Admit("a", t0), 1) << "past the burst: wait a second (half a token a request)";
    EXPECT_EQ(limiter.Admit("b", t0), 0) << "another client has its own bucket";
    // At 2 a second, 499 ms brings 0.998 of a token, short of the one a request costs.
    EXPECT_EQ(limiter.Admit("a", t0 + 499ms), 1);
    EXPECT_EQ(limiter.Admit("a", t0 + 1000ms), 0) << "refilled at 2 a second";
    EXPECT_EQ(limiter.Admit("a", t0 + 100s), 0);
    EXPECT_EQ(limiter.Admit("a", t0 + 100s), 0);
    EXPECT_EQ(limiter.Admit("a", t0 + 100s), 0);
    EXPECT_GT(limiter.Admit("a", t0 + 100s), 0) << "a long pause refills up to the burst, no more";
}

TEST(RateLimiter, ASlowRateAsksForALongerWaitAndZeroTurnsItOff) {
    RateLimiter slow(0.1, 1);
    auto t0 = RateLimiter::Clock::time_point{} + 100s;
    EXPECT_EQ(slow.Admit("a", t0), 0);
    // One token at 0.1 a second takes 1 / 0.1 = 10 s.
    EXPECT_EQ(slow.Admit("a", t0), 10);
    RateLimiter off(0, 1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(off.Admit("a", t0), 0);
}

}  // namespace
}  // namespace tovira::server
