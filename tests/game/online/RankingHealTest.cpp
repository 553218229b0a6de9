// A game whose token the server forgets in the middle of a session (revoked, or the server's
// store restored from a backup) carries on as a new player: the ranking takes the new id at
// once, and the device's progress goes up as that player's by the rules of a first sign-in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>

#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "game/online/RankingManager.h"
#include "server/Token.h"
#include "services/http/HttpDocumentDatabase.h"
#include "services/http/HttpSignIn.h"
#include "tests/services/support/LoopbackServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

namespace tovira {
namespace {

template <class Kind>
class RankingHeal : public ::testing::Test {
protected:
    void SetUp() override {
        if (IsSkipped()) return;  // no PostgreSQL here
        RankingManager::ResetState();
        CloudManager::Reset();
        CloudManager::Init();
        services::SignIn::Use(std::make_shared<services::HttpSignIn>(session));
        services::DocumentDatabase::Use(std::make_shared<services::HttpDocumentDatabase>(session));
        manager = &world.Scene().CreateObject("Persistent").AddComponent<RankingManager>();
        world.Step();
    }
    void TearDown() override {
        RankingManager::ResetState();
        CloudManager::Reset();
    }

    // A server's answer takes real time, which test frames do not: the wait is on the clock.
    void RunUntilIdle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (RankingManager::IsRunning() && std::chrono::steady_clock::now() < deadline);
        ASSERT_FALSE(RankingManager::IsRunning()) << "the operation did not end";
    }
    /// The server forgets the game's token, as a revoke or a restored backup does.
    void ForgetTheToken() { server.GetStore().RevokeToken(*server::Token::Hash(session->Token())); }

    testing::LoopbackServer<Kind::value> server;
    std::shared_ptr<services::HttpSession> session =
        std::make_shared<services::HttpSession>(server.Url(), store::DocumentStore::OpenMemory());
    testing::TestWorld world;
    RankingManager* manager = nullptr;
};

template <server::test::StoreKind K>
using On = std::integral_constant<server::test::StoreKind, K>;
using Stores = ::testing::Types<On<server::test::StoreKind::Sqlite>, On<server::test::StoreKind::Postgres>>;
TYPED_TEST_SUITE(RankingHeal, Stores);

struct Trigger {
    const char* what;
    std::function<void(RankingManager&)> start;
};

TYPED_TEST(RankingHeal, TheNewPlayerIsTheGamesOwnAtOnceAndGetsTheDevicesProgress) {
    const Trigger triggers[] = {
        {"a save", [](RankingManager& m) { m.SaveUserData(); }},
        {"a ranking load", [](RankingManager& m) { m.LoadScoreRanking(); }},
        {"the title's start-up", [](RankingManager& m) { m.Setup(); }},
    };
    SaveData::SetUserName("Mio");
    SaveData::SetHiScore(500);
    SaveData::SetHiBoss(2);
    SaveData::SetCoin(40);
    SaveData::SetShipList({1, 1, 0, 0, 0, 0});
    this->manager->Setup();
    this->RunUntilIdle();
    ASSERT_TRUE(RankingManager::IsLoaded());
    int best = 500;
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.what);
        testing::LogCapture log({engine::LogType::Warning, engine::LogType::Error});
        const std::string former = RankingManager::UserId();
        ASSERT_TRUE(this->server.GetStore().ReadDocument(former)) << "the former player's document is there";
        this->ForgetTheToken();
        // A record set in the play, not yet uploaded.
        ASSERT_TRUE(RankingManager::UpdateScore(best += 100));
        trigger.start(*this->manager);
        this->RunUntilIdle();

        const std::string now = this->session->UserId();
        ASSERT_FALSE(now.empty());
        EXPECT_NE(now, former);
        EXPECT_EQ(RankingManager::UserId(), now);
        EXPECT_EQ(RankingManager::PlayerData().userId, now);
        EXPECT_FALSE(RankingManager::IsNeedUpdate()) << "the progress went up at once";
        const auto stored = this->server.GetStore().ReadDocument(now);
        ASSERT_TRUE(stored) << "the new player's document";
        EXPECT_EQ(stored->name, "Mio");
        EXPECT_EQ(stored->score, best);
        EXPECT_EQ(stored->boss, 2);
        EXPECT_EQ(stored->coin, 40);
        EXPECT_EQ(stored->ship[1], 1);

        this->manager->LoadScoreRanking();
        this->RunUntilIdle();
        const auto& list = RankingManager::ScoreRankingList();
        ASSERT_TRUE(list);
        const int own = RankingManager::UserRankingIndex();
        ASSERT_GE(own, 0);
        ASSERT_LT(own, static_cast<int>(list->size()));
        EXPECT_EQ((*list)[static_cast<std::size_t>(own)].userId, now)
            << "the ranking's own row is the new one";
        EXPECT_EQ((*list)[static_cast<std::size_t>(own)].score, best);
        ASSERT_EQ(log.messages.size(), 1u) << "one line says so, nothing else";
        EXPECT_NE(log.messages[0].find("signed up anew as " + now), std::string::npos) << log.messages[0];
    }
}

}  // namespace
}  // namespace tovira
