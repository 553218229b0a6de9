/*
 * Signs in, restarts, signs out and breaks a service through its harness, and compares user ids
 * along the way. The typed fixture binds the main thread anew for each test, and its SignIn()
 * helper waits for the done callback and returns the result. CurrentUserId() is the second
 * witness: it must agree with the last successful sign-in, and be empty before the first one and
 * after a sign-out.
 */
#pragma once

// The behaviour every sign-in service promises. An implementation's test file defines a
// harness and instantiates the suite with it:
//
//   struct Harness {
//       std::shared_ptr<SignIn> Make();     // the service over fresh storage
//       std::shared_ptr<SignIn> Restart();  // a new service over the same storage, as after a restart
//       void Break();                       // from now on, its requests cannot succeed
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Local, SignInContract, LocalSignInHarness);

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "services/signin/SignIn.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

template <class Harness>
class SignInContract : public ::testing::Test {
protected:
    using Result = services::SignIn::Result;

    SignInContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~SignInContract() override { engine::Application::Reset(); }

    static Result SignIn(services::SignIn& service) {
        return Await<Result>([&](auto done) { service.SignInAnonymously(std::move(done)); });
    }

    Harness harness;
};

TYPED_TEST_SUITE_P(SignInContract);

TYPED_TEST_P(SignInContract, SigningInTwiceGivesTheSameUser) {
    auto service = this->harness.Make();
    EXPECT_EQ(service->CurrentUserId(), "") << "nobody is signed in on fresh storage";
    const auto first = this->SignIn(*service);
    ASSERT_TRUE(first.succeeded) << first.error;
    EXPECT_FALSE(first.userId.empty());
    EXPECT_EQ(service->CurrentUserId(), first.userId);
    const auto second = this->SignIn(*service);
    ASSERT_TRUE(second.succeeded) << second.error;
    EXPECT_EQ(second.userId, first.userId);
}

TYPED_TEST_P(SignInContract, TheCurrentUserSurvivesARestartAndSignOutForgetsIt) {
    auto service = this->harness.Make();
    const auto first = this->SignIn(*service);
    ASSERT_TRUE(first.succeeded) << first.error;
    // Lets go of the test's own reference first, as an old run is over before the next one opens
    // the same storage.
    service.reset();
    auto restarted = this->harness.Restart();
    EXPECT_EQ(restarted->CurrentUserId(), first.userId);
    // A sign-in after the restart has to find the stored user and not make a second one.
    EXPECT_EQ(this->SignIn(*restarted).userId, first.userId);

    restarted->SignOut();
    EXPECT_EQ(restarted->CurrentUserId(), "");
    // Where Restart() builds a new service, this shows that the id is gone from the storage and
    // not just from the memory of the service that signed out.
    EXPECT_EQ(this->harness.Restart()->CurrentUserId(), "") << "the sign-out is kept too";
    const auto next = this->SignIn(*restarted);
    ASSERT_TRUE(next.succeeded) << next.error;
    EXPECT_NE(next.userId, first.userId) << "after signing out, a sign-in makes a new user";
    EXPECT_EQ(restarted->CurrentUserId(), next.userId);
}

TYPED_TEST_P(SignInContract, AFailedSignInIsReportedAsAFailure) {
    auto service = this->harness.Make();
    // Breaking comes after Make(), so the service is built on working storage and it is the
    // request that fails.
    this->harness.Break();
    const auto result = this->SignIn(*service);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.userId.empty());
    EXPECT_FALSE(result.error.empty()) << "a failure says why";
}

REGISTER_TYPED_TEST_SUITE_P(SignInContract, SigningInTwiceGivesTheSameUser,
                            TheCurrentUserSurvivesARestartAndSignOutForgetsIt,
                            AFailedSignInIsReportedAsAFailure);

}  // namespace tovira::testing
