// A game whose token the server no longer knows (revoked, or the server's store restored from a
// backup) signs up anew by itself: its progress and its queued events go up as the new player,
// and the player hears nothing of it but a line in the log.
#include "server/Token.h"
#include "services/analytics/EventDelivery.h"
#include "services/http/HttpDocumentDatabase.h"
#include "services/http/HttpEventSink.h"
#include "services/http/HttpSignIn.h"
#include "tests/services/support/Await.h"
#include "tests/services/support/LoopbackServer.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

class HttpSessionHeal : public ::testing::Test {
protected:
    HttpSessionHeal() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~HttpSessionHeal() override { engine::Application::Reset(); }

    std::shared_ptr<services::HttpSession> SignedIn() {
        auto session = std::make_shared<services::HttpSession>(server.Url(), savedData);
        services::HttpSignIn signIn(session);
        auto result =
            Await<services::SignIn::Result>([&](auto done) { signIn.SignInAnonymously(std::move(done)); });
        EXPECT_TRUE(result.succeeded) << result.error;
        return session;
    }
    /// The server forgets the token, as a revoke or a restored backup does.
    void Forget(const std::string& token) { server.GetStore().RevokeToken(*server::Token::Hash(token)); }

    LoopbackServer<server::test::StoreKind::Sqlite> server;
    std::shared_ptr<store::DocumentStore> savedData = store::DocumentStore::OpenMemory();
};

TEST_F(HttpSessionHeal, ARefusedTokenIsReplacedAndTheProgressAndEventsGoUpAsTheNewPlayer) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    auto session = SignedIn();
    const std::string former = session->UserId();
    Forget(session->Token());

    services::HttpDocumentDatabase database(session);
    store::Document progress{former, {{"name", std::string("Mio")}, {"score", std::int64_t{1200}}}};
    auto saved = Await<services::DocumentDatabase::WriteResult>(
        [&](auto done) { database.Replace("Tovira", progress, std::move(done)); });
    EXPECT_TRUE(saved.succeeded) << saved.error;
    const std::string now = session->UserId();
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now, former) << "a new player";
    auto stored = server.GetStore().ReadDocument(now);
    ASSERT_TRUE(stored) << "the progress went up as the new player's document";
    EXPECT_EQ(stored->score, 1200);
    EXPECT_EQ(stored->name, "Mio");

    services::EventDelivery delivery(services::EventQueue::OpenMemory(),
                                     std::make_shared<services::HttpEventSink>(session));
    Forget(session->Token());  // once more, now with events waiting
    ASSERT_TRUE(
        delivery.Enqueue(services::AnalyticsEvent::Make("session-1", "analytics", "stage_start", {})));
    ASSERT_TRUE(delivery.Drain(10.0));
    std::vector<std::string> owners;
    server.GetStore().ExportEvents(0, [&](const server::StoredEvent& e) { owners.push_back(e.userId); });
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], session->UserId()) << "queued events are delivered as the newest player";
    EXPECT_NE(owners[0], now);

    ASSERT_EQ(log.messages.size(), 2u) << "one line per new sign-up, nothing else";
    EXPECT_NE(log.messages[0].find("signed up anew as " + now), std::string::npos) << log.messages[0];
}

TEST_F(HttpSessionHeal, ARequestRefusedAgainAfterTheNewSignUpIsAFailureNotALoop) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    auto session = SignedIn();
    const std::string former = session->UserId();
    Forget(session->Token());
    services::HttpDocumentDatabase database(session);
    // Another player's document: 403 as the new player too, so it fails once and stops.
    store::Document other{"0123456789abcdef0123456789abcdef", {{"score", std::int64_t{1}}}};
    auto saved = Await<services::DocumentDatabase::WriteResult>(
        [&](auto done) { database.Replace("Tovira", other, std::move(done)); });
    EXPECT_FALSE(saved.succeeded);
    EXPECT_NE(session->UserId(), former);
    EXPECT_EQ(log.messages.size(), 1u);
}

}  // namespace
}  // namespace tovira::testing
