// With nothing wired, each service does nothing, answers "unavailable", and says so once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/advertising/Advertising.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/database/DocumentDatabase.h"
#include "services/notifications/NotificationScheduler.h"
#include "services/plays/Plays.h"
#include "services/push/PushMessaging.h"
#include "services/remoteconfig/RemoteConfig.h"
#include "services/signin/SignIn.h"
#include "tests/services/support/Await.h"
#include "tests/support/LogCapture.h"

namespace tovira::services {
namespace {

using testing::Await;

// One row of the table below. The service text must be exactly what its warning starts with,
// because the test looks for it followed by ": nothing was wired". The use function runs four
// times on the same instance, so a round must not leave behind anything that changes the next one.
struct NullCase {
    const char* service;
    std::function<void()> unwire;
    // One round of the calls a caller makes; each checks that nothing worked.
    std::function<void()> use;
};

// Load and Show report through the notices, which arrive only when the dispatch queue runs. The
// notices hold this function's locals by reference, so the ad has to be destroyed before it
// returns.
void UseAdvertising() {
    Advertising& ads = Advertising::Instance();
    EXPECT_FALSE(Await<Advertising::InitResult>([&](auto done) { ads.Initialize(done); }).succeeded);
    std::string loadError, showError;
    Advertising::Notices notices;
    notices.failedToLoad = [&](const std::string& e) { loadError = e; };
    notices.failedToShow = [&](const std::string& e) { showError = e; };
    const Advertising::AdId id = ads.CreateAd(Advertising::Format::Rewarded, "unit", notices);
    ads.Load(id);
    ads.Show(id);
    EXPECT_FALSE(ads.IsLoaded(id));
    EXPECT_TRUE(loadError.empty()) << "a notice came inside the call";
    // One run delivers both answers, the one to Load and the one to Show.
    engine::Application::RunDispatched();
    EXPECT_NE(loadError.find("unavailable"), std::string::npos) << loadError;
    EXPECT_NE(showError.find("unavailable"), std::string::npos) << showError;
    // Queues another notice and destroys the ad before it can be delivered. The text from the
    // first load is cleared in between, so anything found in it afterwards could only come from
    // this second load.
    ads.Load(id);
    ads.DestroyAd(id);
    loadError.clear();
    engine::Application::RunDispatched();
    EXPECT_EQ(loadError, "") << "a destroyed ad still heard of its load";
    ads.CreateBanner("banner");
    EXPECT_EQ(ads.BannerCount(), 0);
}

// Each of the four operations has a result type of its own, so each is asked separately. Reads and
// writes alike must call back with a failure instead of leaving the caller waiting.
void UseDocumentDatabase() {
    DocumentDatabase& db = DocumentDatabase::Instance();
    using Source = DocumentDatabase::Source;
    const auto got =
        Await<DocumentDatabase::GetResult>([&](auto done) { db.Get("c", "id", Source::Default, done); });
    EXPECT_FALSE(got.succeeded);
    EXPECT_FALSE(got.document.has_value());
    EXPECT_NE(got.error.find("unavailable"), std::string::npos);
    EXPECT_FALSE(Await<DocumentDatabase::WriteResult>([&](auto done) {
                     db.Replace("c", Document{}, done);
                 }).succeeded);
    EXPECT_FALSE(Await<DocumentDatabase::QueryResult>([&](auto done) {
                     db.Query("c", {"score", 10}, Source::Server, done);
                 }).succeeded);
    EXPECT_FALSE(Await<DocumentDatabase::CountResult>([&](auto done) {
                     db.CountAbove("c", "score", 1, Source::Server, done);
                 }).succeeded);
}

// An upload has two flags, and here both are false: the play was not sent, but it was not turned
// down either.
void UsePlays() {
    Plays& plays = Plays::Instance();
    const auto tickets = Await<Plays::TicketsResult>([&](auto done) { plays.RequestTickets(2, done); });
    EXPECT_FALSE(tickets.succeeded);
    EXPECT_TRUE(tickets.tickets.empty());
    const auto upload = Await<Plays::UploadResult>([&](auto done) {
        plays.UploadPlay({"p", "r", 1, 0}, done);
    });
    EXPECT_FALSE(upload.succeeded);
    EXPECT_FALSE(upload.refused) << "a play is never dropped for want of a service";
    EXPECT_NE(upload.error.find("unavailable"), std::string::npos);
    EXPECT_FALSE(Await<Plays::RecordResult>([&](auto done) { plays.DownloadReplay("r", done); }).succeeded);
}

// Defaults are not kept without a service. "k" is offered as "1", and yet GetString gives an empty
// string and GetBool gives false, even after Activate.
void UseRemoteConfig() {
    RemoteConfig& config = RemoteConfig::Instance();
    EXPECT_FALSE(Await<bool>([&](auto done) { config.CheckDependencies(done); }));
    EXPECT_FALSE(Await<RemoteConfig::Outcome>([&](auto done) {
                     config.SetDefaults({{"k", "1"}}, done);
                 }).Ok());
    EXPECT_FALSE(Await<RemoteConfig::Outcome>([&](auto done) { config.Fetch(done); }).Ok());
    config.Activate();
    EXPECT_EQ(config.LastFetchStatus(), RemoteConfig::FetchStatus::Failure);
    EXPECT_EQ(config.GetString("k"), "");
    EXPECT_FALSE(config.GetBool("k"));
}

void UseSignIn() {
    SignIn& signIn = SignIn::Instance();
    const auto result = Await<SignIn::Result>([&](auto done) { signIn.SignInAnonymously(done); });
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.userId, "");
    EXPECT_EQ(signIn.CurrentUserId(), "");
    // Nobody is signed in at this point, so this only has to do no harm.
    signIn.SignOut();
}

// The test walks this table, so a service without a row here is not checked at all.
const NullCase kCases[] = {
    {"Advertising", [] { Advertising::Use(nullptr); }, UseAdvertising},
    {"Analytics", [] { Analytics::Use(nullptr); },
     [] {
         EXPECT_EQ(Analytics::Instance().LogEvent("e", Analytics::Parameter{"p", 1}), "");
     }},
    {"Attribution", [] { Attribution::Use(nullptr); },
     [] {
         EXPECT_EQ(Attribution::Instance().TrackEvent("e", {{"k", "v"}}), "");
     }},
    {"DocumentDatabase", [] { DocumentDatabase::Use(nullptr); }, UseDocumentDatabase},
    {"NotificationScheduler", [] { NotificationScheduler::Use(nullptr); },
     [] {
         // Apart from IsAvailable, these calls return nothing that is checked. They count through
         // the log, where they may add no further warning.
         NotificationScheduler& s = NotificationScheduler::Instance();
         EXPECT_FALSE(s.IsAvailable());
         s.RegisterChannel("id", "title", "description");
         s.AddSchedule("title", "message", 1, 60);
         s.AllClear();
     }},
    {"PushMessaging", [] { PushMessaging::Use(nullptr); },
     [] {
         bool called = false;
         const int id =
             PushMessaging::Instance().AddTokenListener([&](const std::string&) { called = true; });
         engine::Application::RunDispatched();
         EXPECT_FALSE(called);
         // The listener refers to a local variable, so it must not stay registered after this
         // round.
         PushMessaging::Instance().RemoveTokenListener(id);
     }},
    {"Plays", [] { Plays::Use(nullptr); }, UsePlays},
    {"RemoteConfig", [] { RemoteConfig::Use(nullptr); }, UseRemoteConfig},
    {"SignIn", [] { SignIn::Use(nullptr); }, UseSignIn},
};

TEST(NullServices, EachDoesNothingAndSaysOnceThatNothingWasWired) {
    for (const NullCase& c : kCases) {
        SCOPED_TRACE(c.service);
        // Makes the service ready to warn again, whatever ran before in this process, so the count
        // below starts from a known state.
        c.unwire();
        testing::LogCapture log({engine::LogType::Warning, engine::LogType::Error});
        // Many calls, one message: UseRemoteConfig alone makes seven calls a round, 21 in all, and
        // only the first may warn.
        for (int round = 0; round < 3; ++round) c.use();
        // Must hold before the first message is read. A failure here ends the whole test, so the
        // services further down the table are not tried.
        ASSERT_EQ(log.messages.size(), 1u) << (log.messages.empty() ? "" : log.messages.back());
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the text, such as "SignIn: nothing was wired".
        EXPECT_EQ(log.messages[0].rfind(std::string(c.service) + ": nothing was wired", 0), 0u)
            << log.messages[0];
        // A service wired again and then let go is a new mistake, told again.
        c.unwire();
        // The capture still holds the first message, so one new warning brings the total to two.
        c.use();
        EXPECT_EQ(log.messages.size(), 2u);
    }
}

}  // namespace
}  // namespace tovira::services
