/*
 * Drives the ranking service through whole operations over a fake sign-in and a fake database,
 * stepping frames until each operation ends. A start runs in a fixed order: sign in, load and
 * merge the player's document, then upload if the record is marked as changed; a failure ends it
 * before the later steps. Tests arrange the device through SaveData and the cloud through the fake
 * database, then read the outcome from the service's static state, the stored documents, the
 * request counters and the log. Because that state is static, the fixture resets it around each
 * test.
 */
#include "game/online/RankingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using tovira::RankingManager;
using tovira::SaveData;
using tovira::services::Document;
using tovira::services::Fields;
using RESULT = RankingManager::RESULT;

namespace {

using Ships = std::vector<int>;

// A scene with the ranking service over a fake sign-in and a fake database.
class Ranking : public ::testing::Test {
protected:
    // The order matters: old state is cleared first, the fakes are in place before the component
    // is created, and the last step lets the readiness check finish. Without that step a start
    // would find the cloud services not ready.
    void SetUp() override {
        RankingManager::ResetState();
        // As the start-up screen does: the cloud services are ready from the next frame.
        tovira::CloudManager::Reset();
        tovira::CloudManager::Init();
        tovira::services::SignIn::Use(signIn);
        tovira::services::DocumentDatabase::Use(db);
        manager = &world.Scene().CreateObject("Persistent").AddComponent<RankingManager>();
        world.Step();  // the cloud services' check completes
    }
    // The installed services are static too, so they are replaced by null to keep this test's
    // fakes from reaching the next one.
    void TearDown() override {
        RankingManager::ResetState();
        tovira::CloudManager::Reset();
        tovira::services::SignIn::Use(nullptr);
        tovira::services::DocumentDatabase::Use(nullptr);
    }

    // Steps frames until no operation runs (at most ten seconds of them).
    void RunUntilIdle() {
        // The bound turns an operation that hangs into a failed assertion. That assertion leaves
        // only this helper; the calling test goes on.
        for (int i = 0; i < 600 && RankingManager::IsRunning(); ++i) world.Step();
        ASSERT_FALSE(RankingManager::IsRunning()) << "the operation did not end";
    }
    // The step before the wait gives the sequence a frame to begin, since RunUntilIdle returns at
    // once when it finds nothing running.
    void Startup() {
        manager->Setup();
        world.Step();
        RunUntilIdle();
    }
    // Also fits a load answered from the cache: nothing is running then, and the wait ends without
    // a frame.
    void LoadScoreRanking() {
        manager->LoadScoreRanking();
        RunUntilIdle();
    }
    const Document* Stored(const std::string& id) const {
        return db->Find(RankingManager::CollectionName, id);
    }
    // Plants a document behind the service's back; it does not count as a replace request, so
    // tests can still expect that counter to be 0.
    void Put(const std::string& id, Fields fields) {
        db->Put(RankingManager::CollectionName, {id, std::move(fields)});
    }
    // Writes the save data directly instead of through UpdateScore, UpdateBoss or UpdateName, so
    // the record is not marked for upload by it.
    static void Device(const std::string& name, int score, int boss, int coin, const Ships& ships) {
        SaveData::SetUserName(name);
        SaveData::SetHiScore(score);
        SaveData::SetHiBoss(boss);
        SaveData::SetCoin(coin);
        SaveData::SetShipList(ships);
    }
    // Numbers are 64-bit here because a stored value remembers its type, and the tests compare
    // whole field maps for equality.
    static Fields Record(const std::string& name, std::int64_t score, std::int64_t boss, std::int64_t coin,
                         const Ships& ships) {
        Fields fields{{"name", name}, {"score", score}, {"boss", boss}, {"coin", coin}};
        for (std::size_t i = 0; i < ships.size(); ++i)
            fields["ship" + std::to_string(i)] = std::int64_t{ships[i]};
        return fields;
    }
    // Compares whole lines; a test that knows only part of a message has to search the messages
    // itself.
    bool Logged(const std::string& line) const {
        return std::find(log.messages.begin(), log.messages.end(), line) != log.messages.end();
    }

    tovira::testing::TestWorld world;
    // Plain log lines are captured along with warnings and errors, since several tests check the
    // exact sequence of messages.
    tovira::testing::LogCapture log{{engine::LogType::Log, engine::LogType::Warning, engine::LogType::Error}};
    // Hands out a new id for each fresh sign-in: "fake-user-1", then "fake-user-2" after a
    // sign-out.
    std::shared_ptr<tovira::services::FakeSignIn> signIn = std::make_shared<tovira::services::FakeSignIn>();
    std::shared_ptr<tovira::services::FakeDocumentDatabase> db =
        std::make_shared<tovira::services::FakeDocumentDatabase>();
    RankingManager* manager = nullptr;
};

}  // namespace

// ---- The start-up sequence ----

TEST_F(Ranking, ANewPlayerIsSignedInAndTheDocumentIsWrittenFromTheDevice) {
    // Gives the device a record that differs from a blank one in each field, so the comparison
    // with the stored document shows that all of them were sent.
    Device("あおい", 120, 2, 35, {1, 1, 0, 0, 0, 0});
    Startup();
    EXPECT_TRUE(RankingManager::IsLogin());
    // A player without a document counts as loaded: the answer was "no data", not a failure, so
    // the upload may go ahead.
    EXPECT_TRUE(RankingManager::IsLoaded());
    EXPECT_FALSE(RankingManager::IsNeedUpdate()) << "the save of the same sequence uploaded it";
    EXPECT_EQ(RankingManager::UserId(), "fake-user-1");
    EXPECT_EQ(RankingManager::PlayerData(),
              RankingManager::UserData("fake-user-1", "あおい", 120, 2, 35, {1, 1, 0, 0, 0, 0}));
    const Document* stored = Stored("fake-user-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields, Record("あおい", 120, 2, 35, {1, 1, 0, 0, 0, 0}));
    // Three operations in a row, each waiting for the one before to end: sign-in, load, save. The
    // whole log is compared, so an added, missing or reordered line fails the test.
    const std::vector<std::string> expected{
        "RM:Login...", "StartMode IsBusy end", "#0ffRM:NEW LOGIN : fake-user-1", "StartMode end",
        "Load...",     "StartMode IsBusy end", "#ff0RM:NO DATA : fake-user-1",   "StartMode end",
        "RM:Save...",  "StartMode IsBusy end", "#0ffRM:Check SUCCESS",           "StartMode end"};
    EXPECT_EQ(log.messages, expected);
}

TEST_F(Ranking, LaterStartsOnlyUploadAndOnlyWhenTheRecordChanged) {
    Startup();
    // The first start has already loaded and uploaded, so later requests are measured against
    // these counts.
    const int gets = db->getRequests, replaces = db->replaceRequests;
    Startup();
    EXPECT_EQ(db->getRequests, gets) << "loaded once per run";
    EXPECT_EQ(db->replaceRequests, replaces) << "nothing changed, nothing sent";
    // A new best sets the upload mark, which is what makes the next start send exactly one replace
    // request.
    EXPECT_TRUE(RankingManager::UpdateScore(300));
    Startup();
    EXPECT_EQ(db->replaceRequests, replaces + 1);
    EXPECT_EQ(std::get<std::int64_t>(Stored("fake-user-1")->fields.at("score")), 300);
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
}

TEST_F(Ranking, AUserAlreadySignedInIsTakenWithoutARequest) {
    // Stands for a sign-in that is still valid when the game starts; the service takes the id and
    // sends no sign-in request.
    signIn->currentUser = "kept-user";
    Startup();
    EXPECT_EQ(signIn->signInRequests, 0);
    EXPECT_EQ(RankingManager::UserId(), "kept-user");
    EXPECT_TRUE(Logged("#0ffRM:LOGINED : kept-user"));
}

TEST_F(Ranking, AFailedSignInEndsTheSequenceAndTheNextStartTriesAgain) {
    signIn->FailNext();
    Startup();
    EXPECT_EQ(RankingManager::Result(), RESULT::LOGIN_ERROR);
    EXPECT_TRUE(Logged("#f00RM:Check ERROR"));
    EXPECT_FALSE(RankingManager::IsLogin());
    EXPECT_FALSE(RankingManager::IsLoaded());
    // The load needs a user id, so a failed sign-in must stop the sequence before the database is
    // asked.
    EXPECT_EQ(db->getRequests, 0);
    Startup();
    EXPECT_TRUE(RankingManager::IsLoaded());
    EXPECT_EQ(db->getRequests, 1);
}

TEST_F(Ranking, AFailedLoadUploadsNothingAndTheNextStartLoadsAgain) {
    // The cloud holds what this player won elsewhere; this device has nothing yet but a play.
    signIn->currentUser = "u";
    Put("u", Record("aoi", 900, 4, 5000, {1, 1, 1, 0, 0, 0}));
    // Marks the record for upload. If the sequence went on to its save after the failed load, this
    // score of 10 would replace the 5000 coins and the ships in the cloud.
    EXPECT_TRUE(RankingManager::UpdateScore(10));
    db->FailNext();
    Startup();
    EXPECT_EQ(RankingManager::Result(), RESULT::ACCESS_ERROR);
    EXPECT_FALSE(RankingManager::IsLoaded());
    EXPECT_EQ(db->replaceRequests, 0) << "the device's record must not replace a document it has not read";
    EXPECT_EQ(Stored("u")->fields, Record("aoi", 900, 4, 5000, {1, 1, 1, 0, 0, 0}));
    // A failed load leaves the state not loaded, so this start asks again. The device has no coins
    // or extra ships and takes the cloud's, and the score becomes the higher of 10 and 900.
    Startup();
    EXPECT_TRUE(RankingManager::IsLoaded());
    EXPECT_EQ(SaveData::Coin(), 5000) << "the next start merged the document";
    EXPECT_EQ(SaveData::HiScore(), 900);
}

TEST_F(Ranking, AFailedSaveKeepsTheRecordMarkedForTheNextStart) {
    Startup();
    EXPECT_TRUE(RankingManager::UpdateBoss(3));
    // The document was loaded by the first start and is not loaded again, so the next database
    // request, the one that fails, is the save.
    db->FailNext();
    Startup();
    EXPECT_EQ(RankingManager::Result(), RESULT::ACCESS_ERROR);
    EXPECT_TRUE(RankingManager::IsNeedUpdate());
    Startup();
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(std::get<std::int64_t>(Stored("fake-user-1")->fields.at("boss")), 3);
}

TEST_F(Ranking, ARecordBeatenWhileItsSaveIsOnTheWayStaysMarked) {
    Startup();
    EXPECT_TRUE(RankingManager::UpdateScore(10));
    // Held completions keep the save unanswered, which opens the gap between sending a record and
    // hearing that it arrived.
    db->completions.SetHolding(true);
    manager->Setup();
    world.Step(2);
    ASSERT_EQ(db->completions.Count(), 1u);
    // The request on its way carries 10. If its success simply cleared the mark, the 20 set here
    // would never be uploaded.
    EXPECT_TRUE(RankingManager::UpdateScore(20));
    db->completions.SetHolding(false);
    RunUntilIdle();
    EXPECT_TRUE(RankingManager::IsNeedUpdate()) << "20 is not in the cloud yet";
    Startup();
    EXPECT_EQ(std::get<std::int64_t>(Stored("fake-user-1")->fields.at("score")), 20);
}

TEST_F(Ranking, CloudServicesThatAreNotReadyStopTheSequenceWithAnError) {
    // A reset without a new Init leaves the readiness check unable to succeed.
    tovira::CloudManager::Reset();
    Startup();
    EXPECT_EQ(signIn->signInRequests, 0);
    EXPECT_FALSE(RankingManager::IsLoaded());
    EXPECT_TRUE(std::any_of(log.messages.begin(), log.messages.end(), [](const std::string& m) {
        return m.find("cloud check failed") != std::string::npos;
    }));
    // Once the services are ready, the same component can start normally; the earlier error leaves
    // nothing behind that blocks it.
    tovira::CloudManager::Init();
    world.Step();
    Startup();
    EXPECT_TRUE(RankingManager::IsLoaded());
}

// A headless run waits for this call rather than reading the ranking's flags: it must come,
// and once, however the sequence ends.
TEST_F(Ranking, TheStartTellsItsCallerOnceItHasSettledWhicheverWayItEnds) {
    struct Case {
        const char* what;
        // Runs after the services are made ready and just before the start, so a case can take
        // that readiness away again or arm a failure.
        std::function<void()> arrange;
        bool loaded;
    };
    const Case cases[] = {
        {"signed in, loaded and uploaded", [] {}, true},
        {"the sign-in failed", [this] { signIn->FailNext(); }, false},
        {"the load failed", [this] { db->FailNext(); }, false},
        {"the cloud services were not ready", [] { tovira::CloudManager::Reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loops share one world, so each case forgets the former run and user; otherwise a
        // later case would skip its sign-in and load, and the armed failures would hit something
        // else.
        RankingManager::ResetState();
        signIn->SignOut();
        tovira::CloudManager::Reset();
        tovira::CloudManager::Init();
        world.Step();
        c.arrange();
        int settled = 0;
        manager->Setup([&settled] { ++settled; });
        // Waits for the call itself, not for IsRunning, since the call is what a caller relies on.
        for (int i = 0; i < 600 && settled == 0; ++i) world.Step();
        EXPECT_EQ(settled, 1);
        EXPECT_FALSE(RankingManager::IsRunning());
        EXPECT_EQ(RankingManager::IsLoaded(), c.loaded);
        // Ten further frames would show a second call that arrives late.
        world.Step(10);
        EXPECT_EQ(settled, 1) << "once";
    }
}

TEST_F(Ranking, AStartThatWaitsMoreThanFiveSecondsForAnotherOperationGivesUp) {
    Startup();
    db->completions.SetHolding(true);
    manager->LoadScoreRanking();  // kept running by the held query
    ASSERT_TRUE(RankingManager::IsRunning());
    // Gives the waiting start something to upload; otherwise a start that did nothing would look
    // the same as one that ran.
    EXPECT_TRUE(RankingManager::UpdateScore(50));
    manager->Setup();
    // 4.9 seconds and then 0.2 more put the two checks on either side of the five-second limit.
    world.RunSeconds(4.9);
    EXPECT_FALSE(RankingManager::IsTimeOut());
    world.RunSeconds(0.2);
    EXPECT_TRUE(RankingManager::IsTimeOut());
    db->completions.SetHolding(false);
    RunUntilIdle();
    // With the query finished, these frames would let the start go on if it were still waiting;
    // the mark that remains shows that it has truly ended.
    world.Step(2);
    EXPECT_TRUE(RankingManager::IsNeedUpdate()) << "the start that gave up did nothing";
    Startup();
    EXPECT_FALSE(RankingManager::IsNeedUpdate()) << "the next start tries again";
}

// ---- The guard, the custom save, sign-out and names ----

TEST_F(Ranking, RequestsBeforeSignInOrDuringAnOperationAreRefused) {
    struct Case {
        const char* what;
        std::function<void(RankingManager&)> call;
    };
    // The three entry points share one guard, so each is tried in both refused states: nobody
    // signed in, and an operation under way.
    const std::vector<Case> calls{{"load", [](RankingManager& m) { m.LoadUserData(); }},
                                  {"save", [](RankingManager& m) { m.SaveUserData(); }},
                                  {"ranking", [](RankingManager& m) { m.LoadScoreRanking(); }}};
    for (const Case& c : calls) {
        log.messages.clear();
        c.call(*manager);
        EXPECT_EQ(RankingManager::Result(), RESULT::LOGIN_ERROR) << c.what;
        EXPECT_FALSE(RankingManager::IsRunning()) << c.what;
        // The log holds the refusal alone, without the line that announces an operation, so the
        // guard comes before any work.
        EXPECT_EQ(log.messages, std::vector<std::string>{"RM:Login Error"}) << c.what;
    }
    Startup();
    db->completions.SetHolding(true);
    // This load is accepted and then held unanswered, which keeps the service busy for the whole
    // loop below.
    manager->LoadUserData();
    for (const Case& c : calls) {
        log.messages.clear();
        c.call(*manager);
        // The refusal shows in the result even though the held load is still running, so a result
        // read during an operation need not belong to that operation.
        EXPECT_EQ(RankingManager::Result(), RESULT::BUSY_ERROR) << c.what;
        EXPECT_EQ(log.messages, std::vector<std::string>{"RM:Busy Error"}) << c.what;
    }
    EXPECT_EQ(db->getRequests, 2) << "the start-up's load and the first load only";
}

TEST_F(Ranking, ACustomSaveWritesOnlyNameScoreAndBoss) {
    Device("me", 40, 1, 700, {1, 1, 1, 0, 0, 0});
    Startup();
    // Sets the upload mark first, so the check at the end can tell whether the custom save clears
    // it.
    EXPECT_TRUE(RankingManager::UpdateScore(41));
    manager->SaveUserData(RankingManager::UserData("fake-user-1", "custom", 5, 6, 999, {1, 1, 1, 1, 1, 1}));
    RunUntilIdle();
    EXPECT_TRUE(Logged("RM:CustomSave..."));
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    // The save replaces the whole document instead of updating fields: the 700 coins and the ships
    // written by the start are gone, and the 999 coins passed in are not stored.
    EXPECT_EQ(Stored("fake-user-1")->fields,
              (Fields{{"name", "custom"}, {"score", std::int64_t{5}}, {"boss", std::int64_t{6}}}))
        << "coin and ships are dropped from the document";
    EXPECT_TRUE(RankingManager::IsNeedUpdate()) << "a custom save leaves the mark alone";
}

TEST_F(Ranking, LogoutSignsOutAndTheNextStartSignsInAndLoadsAgain) {
    // Without a signed-in user, signing out is skipped altogether and the sign-in service is not
    // called.
    RankingManager::Logout();
    EXPECT_EQ(signIn->signOuts, 0) << "nobody to sign out";
    Startup();
    LoadScoreRanking();
    ASSERT_GT(RankingManager::ScoreRankingCacheTime(), 0);
    RankingManager::Logout();
    EXPECT_EQ(signIn->signOuts, 1);
    EXPECT_FALSE(RankingManager::IsLogin());
    EXPECT_FALSE(RankingManager::IsLoaded());
    // The cached list belongs to the former user's session, so its time is cleared and the next
    // user gets a fresh query.
    EXPECT_EQ(RankingManager::ScoreRankingCacheTime(), 0);
    EXPECT_TRUE(Logged("RM:ログアウトしました"));
    // The id outlives the sign-out, so whether someone is signed in must be asked of IsLogin and
    // not judged by a filled id.
    EXPECT_EQ(RankingManager::UserId(), "fake-user-1") << "kept until the next sign-in";
    Startup();
    EXPECT_EQ(RankingManager::UserId(), "fake-user-2");
    // One load for each sign-in; logging out undoes the rule that a document is loaded once per
    // run.
    EXPECT_EQ(db->getRequests, 2);
}

TEST_F(Ranking, RecordsRiseOnlyAboveTheSavedBestAndMakeTheirRankingStale) {
    Put("other", {{"score", std::int64_t{5}}, {"boss", std::int64_t{5}}});
    Startup();
    LoadScoreRanking();
    manager->LoadRanking(RankingManager::SortType::Boss);
    RunUntilIdle();
    // Each ranking has its own cache time; both are noted so the test can show that a new record
    // clears only its own.
    const int scoreCache = RankingManager::ScoreRankingCacheTime(),
              bossCache = RankingManager::BossRankingCacheTime();
    ASSERT_GT(scoreCache, 0);
    ASSERT_GT(bossCache, 0);
    // Sets the best directly, so the refusals that follow are judged against 50 with no upload
    // mark and no stale list beforehand.
    SaveData::SetHiScore(50);
    EXPECT_FALSE(RankingManager::UpdateScore(50)) << "equal to the best is no record";
    EXPECT_FALSE(RankingManager::UpdateScore(10));
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(RankingManager::ScoreRankingCacheTime(), scoreCache);
    EXPECT_TRUE(RankingManager::UpdateScore(51));
    EXPECT_EQ(SaveData::HiScore(), 51);
    EXPECT_TRUE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(RankingManager::ScoreRankingCacheTime(), 0);
    EXPECT_EQ(RankingManager::BossRankingCacheTime(), bossCache) << "the boss ranking stays cached";
    // The saved boss is still 0, and as with the score an equal value is refused.
    EXPECT_FALSE(RankingManager::UpdateBoss(0));
    EXPECT_TRUE(RankingManager::UpdateBoss(1));
    EXPECT_EQ(SaveData::HiBoss(), 1);
    EXPECT_EQ(RankingManager::BossRankingCacheTime(), 0);
}

TEST_F(Ranking, ANameIsStoredCleanedAndShownAtOnceInTheLoadedList) {
    Device("aoi", 10, 0, 0, {1, 0, 0, 0, 0, 0});
    Startup();
    LoadScoreRanking();
    // The player has to be in the loaded list, because the loop below looks at entry 0 for the new
    // name.
    ASSERT_EQ(RankingManager::UserRankingIndex(), 0);
    EXPECT_FALSE(RankingManager::UpdateName("aoi"));
    EXPECT_FALSE(RankingManager::IsNeedUpdate()) << "an unchanged name marks nothing";

    struct Case {
        std::string typed, kept;
    };
    // Each name differs from the one kept before it, so each call must return true. The list is
    // not loaded again in between, so the entry itself has to be changed.
    for (const Case& c : {Case{"sora", "sora"}, Case{"a\tb\nc\x7f", "abc"}, Case{"海😀風", "海風"},
                          Case{"abcdefghijklmnop", "abcdefghijkl"}, Case{"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ", "ｱｲｳｴｵｶｷｸｹｺｻｼ"}}) {
        EXPECT_TRUE(RankingManager::UpdateName(c.typed)) << c.typed;
        EXPECT_EQ(SaveData::UserName(), c.kept);
        EXPECT_EQ((*RankingManager::ScoreRankingList())[0].name, c.kept)
            << "the cached entry shows it at once";
        EXPECT_TRUE(RankingManager::IsNeedUpdate());
    }
    // Thirteen characters that cut to the twelve already stored: the comparison is made after
    // cleaning, so nothing has changed.
    EXPECT_FALSE(RankingManager::UpdateName("ｱｲｳｴｵｶｷｸｹｺｻｼｿ")) << "the same once cut to length";
}

// ---- Merge and repair ----

namespace {

// One row of the merge table, run through a complete start and not through the merge function
// alone.
struct MergeCase {
    const char* what;
    // The device before: name, best score and boss, coins, ship levels.
    std::string name;
    int score, boss, coin;
    Ships ships;
    // Raw fields instead of a record, so a row can leave fields out or store text where a number
    // belongs.
    Fields document;
    // The device after, and whether the device's record replaced the document.
    std::string nameAfter;
    int scoreAfter, bossAfter, coinAfter;
    Ships shipsAfter;
    // When true, exactly one replace request is expected, and the stored document must equal the
    // device's record after the merge.
    bool uploaded;
};

// GoogleTest finds this by the namespace of the type and prints the row's description in failures
// instead of its raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.what; }

// Builds the same layout as the fixture's Record, which is protected and so out of reach of the
// table below.
Fields Doc(const std::string& name, std::int64_t score, std::int64_t boss, std::int64_t coin,
           const Ships& ships) {
    Fields fields{{"name", name}, {"score", score}, {"boss", boss}, {"coin", coin}};
    for (std::size_t i = 0; i < ships.size(); ++i)
        fields["ship" + std::to_string(i)] = std::int64_t{ships[i]};
    return fields;
}

// Takes the fields by value and returns the changed copy, so calls can be nested inside a table
// row.
Fields Without(Fields fields, const std::string& name) {
    fields.erase(name);
    return fields;
}

// Adds the field or overwrites it, whatever type it held before; this is how rows put text or an
// oversized number into "score".
Fields With(Fields fields, const std::string& name, tovira::services::Value value) {
    fields[name] = std::move(value);
    return fields;
}

// The state that counts as no progress: the first ship at level 1 and nothing else. Raising that
// level or adding another ship makes the device keep its own coins and ships.
const Ships Fresh{1, 0, 0, 0, 0, 0};

// Inherits the fixture, so each row starts with reset services and an empty fake database.
class Merge : public Ranking, public ::testing::WithParamInterface<MergeCase> {};

}  // namespace

TEST_P(Merge, DecidesWhatTheDeviceKeepsAndWhetherItUploads) {
    const MergeCase& c = GetParam();
    Device(c.name, c.score, c.boss, c.coin, c.ships);
    signIn->currentUser = "u";
    Put("u", c.document);
    Startup();
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    EXPECT_EQ(SaveData::UserName(), c.nameAfter);
    EXPECT_EQ(SaveData::HiScore(), c.scoreAfter);
    EXPECT_EQ(SaveData::HiBoss(), c.bossAfter);
    EXPECT_EQ(SaveData::Coin(), c.coinAfter);
    EXPECT_EQ(SaveData::ShipList(), c.shipsAfter);
    // The mark ends up cleared either way: by the upload, or because the merge found nothing to
    // send.
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
    if (c.uploaded) {
        EXPECT_EQ(db->replaceRequests, 1);
        EXPECT_EQ(Stored("u")->fields,
                  Doc(c.nameAfter, c.scoreAfter, c.bossAfter, c.coinAfter, c.shipsAfter));
    } else {
        EXPECT_EQ(db->replaceRequests, 0) << "nothing to upload";
        // Without an upload the document stays as it was, odd content included: a score stored as
        // the text "120" remains text, a missing "ship0" stays missing, and an empty document
        // stays empty.
        EXPECT_EQ(Stored("u")->fields, c.document);
    }
}

// Unreadable fields act through their value of 0: a score of "seventy" or 3000000000 reads 0, the
// device's 70 is higher, and the record is uploaded. The text "120" reads as 120, so it raises a
// fresh device's score and nothing is sent. A document left by a custom save has no coins or
// ships, and a device with 20 coins and a second ship writes its full record over it.
INSTANTIATE_TEST_SUITE_P(
    Table, Merge,
    ::testing::Values(
        MergeCase{"a fresh device takes the document's coins, ships, records and name",
                  "",
                  0,
                  0,
                  0,
                  Fresh,
                  Doc("aoi", 900, 4, 5000, {1, 1, 1, 0, 0, 0}),
                  "aoi",
                  900,
                  4,
                  5000,
                  {1, 1, 1, 0, 0, 0},
                  false},
        MergeCase{"a fresh device takes ships even when the document holds no coins",
                  "aoi",
                  0,
                  0,
                  0,
                  Fresh,
                  Doc("aoi", 0, 0, 0, {1, 0, 0, 0, 1, 0}),
                  "aoi",
                  0,
                  0,
                  0,
                  {1, 0, 0, 0, 1, 0},
                  false},
        MergeCase{"a device with a ship keeps its coins and ships and uploads them",
                  "aoi",
                  900,
                  4,
                  30,
                  {1, 1, 0, 0, 0, 0},
                  Doc("aoi", 900, 4, 5000, {1, 0, 1, 0, 0, 0}),
                  "aoi",
                  900,
                  4,
                  30,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a device with coins only keeps them and uploads them", "aoi", 900, 4, 10, Fresh,
                  Doc("aoi", 900, 4, 5000, {1, 1, 0, 0, 0, 0}), "aoi", 900, 4, 10, Fresh, true},
        MergeCase{"a level above 1 of the first ship is progress",
                  "aoi",
                  0,
                  0,
                  0,
                  {2, 0, 0, 0, 0, 0},
                  Doc("aoi", 0, 0, 50, Fresh),
                  "aoi",
                  0,
                  0,
                  0,
                  {2, 0, 0, 0, 0, 0},
                  true},
        MergeCase{"a missing first ship is level 1 and differs: a fresh device takes the rest", "aoi", 0, 0,
                  0, Fresh, Without(Doc("aoi", 0, 0, 0, Fresh), "ship0"), "aoi", 0, 0, 0, Fresh, false},
        MergeCase{"a first ship at 0 differs: a device with progress uploads over it",
                  "aoi",
                  0,
                  0,
                  0,
                  {1, 0, 1, 0, 0, 0},
                  Doc("aoi", 0, 0, 0, {0, 0, 1, 0, 0, 0}),
                  "aoi",
                  0,
                  0,
                  0,
                  {1, 0, 1, 0, 0, 0},
                  true},
        MergeCase{"equal records upload nothing",
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Doc("aoi", 70, 1, 20, {1, 1, 0, 0, 0, 0}),
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  false},
        MergeCase{"a higher score in the cloud raises the device's and uploads nothing",
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Doc("aoi", 500, 3, 20, {1, 1, 0, 0, 0, 0}),
                  "aoi",
                  500,
                  3,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  false},
        MergeCase{"a higher score on the device is uploaded",
                  "aoi",
                  700,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Doc("aoi", 500, 3, 20, {1, 1, 0, 0, 0, 0}),
                  "aoi",
                  700,
                  3,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a device without a name takes the cloud's",
                  "",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Doc("sora", 70, 1, 20, {1, 1, 0, 0, 0, 0}),
                  "sora",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  false},
        MergeCase{"a device's own name wins and is uploaded",
                  "umi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Doc("sora", 70, 1, 20, {1, 1, 0, 0, 0, 0}),
                  "umi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a field of text that is no number reads 0",
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  With(Doc("aoi", 70, 1, 20, {1, 1, 0, 0, 0, 0}), "score", "seventy"),
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a field of text that is a number reads as that number", "", 0, 0, 0, Fresh,
                  With(With(Doc("aoi", 0, 2, 0, Fresh), "score", "120"), "coin", "45"), "aoi", 120, 2, 45,
                  Fresh, false},
        MergeCase{"a number beyond 32 bits reads 0",
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  With(Doc("aoi", 70, 1, 20, {1, 1, 0, 0, 0, 0}), "score", std::int64_t{3000000000}),
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a document of a custom save (no coins, no ships) gives way to a device with progress",
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  Fields{{"name", "aoi"}, {"score", std::int64_t{70}}, {"boss", std::int64_t{1}}},
                  "aoi",
                  70,
                  1,
                  20,
                  {1, 1, 0, 0, 0, 0},
                  true},
        MergeCase{"a fresh device and an empty document: the first ship is written back", "", 0, 0, 0, Fresh,
                  Fields{}, "", 0, 0, 0, Fresh, false}),
    [](const ::testing::TestParamInfo<MergeCase>& instance) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index is
        // used and not the row's description, which contains spaces.
        return "Case" + std::to_string(instance.index);
    });

// ---- The ranking lists ----

TEST_F(Ranking, EqualScoresSharePlacesAndTheNextTakesItsPosition) {
    Put("a", {{"name", "A"}, {"score", std::int64_t{500}}, {"boss", std::int64_t{1}}});
    Put("b", {{"name", ""}, {"score", std::int64_t{500}}, {"boss", std::int64_t{2}}});
    Put("c", {{"score", std::int64_t{300}}});
    Put("d", {{"name", "D"}, {"score", std::int64_t{0}}, {"boss", std::int64_t{9}}});
    // Makes the player the third entry, so its index (2, counted from 0) differs from its rank
    // (3).
    signIn->currentUser = "c";
    Startup();
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    const auto& list = *RankingManager::ScoreRankingList();
    // Four documents hold a score field; the one with 0 is left out, although the same player
    // leads the boss list further down.
    ASSERT_EQ(list.size(), 3u) << "a score of 0 is not listed";
    std::vector<int> ranks;
    for (const auto& e : list) ranks.push_back(e.rank);
    EXPECT_EQ(ranks, (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(list[1].name, "User") << "an empty name reads as User";
    EXPECT_EQ(list[2].name, "User") << "so does a missing one";
    // "User" is filled in while reading the entry only; the empty name in the cloud stays as it
    // is.
    EXPECT_EQ(Stored("b")->fields.at("name"), tovira::services::Value{""}) << "the document is not changed";
    EXPECT_EQ(RankingManager::UserRankingIndex(), 2);
    RankingManager::UserData first("a", "A", 500, 1, 0, {});
    // The rank is no constructor argument; it is assigned when the list is numbered, so the
    // expected entry needs it set by hand.
    first.rank = 1;
    EXPECT_EQ(list[0], first) << "entries carry no coins or ships";

    manager->LoadRanking(RankingManager::SortType::Boss);
    RunUntilIdle();
    std::vector<std::string> ids;
    // Joins id and rank so that one comparison checks both the order and the numbering: bosses 9,
    // 2 and 1 give d1, b2, a3.
    for (const auto& e : *RankingManager::BossRankingList()) ids.push_back(e.userId + std::to_string(e.rank));
    EXPECT_EQ(ids, (std::vector<std::string>{"d1", "b2", "a3"}));
    // The index refers to the list loaded last: it was 2 after the score ranking and is -1 now.
    EXPECT_EQ(RankingManager::UserRankingIndex(), -1) << "no boss sunk: not in the boss list";
}

TEST_F(Ranking, AListIsReusedForThreeHundredSecondsUnlessTheBestScoreRises) {
    Put("x", {{"score", std::int64_t{5}}});
    Startup();
    LoadScoreRanking();
    EXPECT_EQ(db->queryRequests, 1);
    // 290 frames of one second each stay within the 300 seconds; the 11 added further down bring
    // the age to 301.
    world.Step(290, 1.0);
    manager->LoadScoreRanking();
    // A cached answer is given inside the call itself, with no operation started and no frame
    // needed.
    EXPECT_FALSE(RankingManager::IsRunning()) << "answered at once";
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    EXPECT_EQ(db->queryRequests, 1);
    world.Step(11, 1.0);
    LoadScoreRanking();
    EXPECT_EQ(db->queryRequests, 2) << "stale after 300 s";
    EXPECT_TRUE(RankingManager::UpdateScore(1));
    LoadScoreRanking();
    EXPECT_EQ(db->queryRequests, 3) << "a new best makes it stale at once";
}

TEST_F(Ranking, AnEmptyRankingIsNoDataAndIsCachedToo) {
    Startup();
    // Replaces the document the start wrote, leaving one whose score of 0 keeps it out of the
    // ranking.
    Put("fake-user-1", {{"score", std::int64_t{0}}});
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::Result(), RESULT::NO_DATA);
    EXPECT_TRUE(Logged("#ff0RM:NO DATA"));
    // An empty ranking still yields a list; this check comes first because the next line
    // dereferences it.
    ASSERT_TRUE(RankingManager::ScoreRankingList());
    EXPECT_TRUE(RankingManager::ScoreRankingList()->empty());
    EXPECT_EQ(RankingManager::UserRankingIndex(), -1);
    LoadScoreRanking();
    // The second load is answered from the cache and reports success, so NO_DATA appears only for
    // the load that actually asked the database.
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    EXPECT_EQ(db->queryRequests, 1);
}

TEST_F(Ranking, AFailedQueryEmptiesTheListAndIsAskedAgainNextTime) {
    Put("x", {{"score", std::int64_t{5}}});
    Startup();
    // Armed after the start has finished, so the failure falls on the ranking query and not on the
    // player's load.
    db->FailNext();
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::Result(), RESULT::ACCESS_ERROR);
    ASSERT_TRUE(RankingManager::ScoreRankingList());
    EXPECT_TRUE(RankingManager::ScoreRankingList()->empty());
    // Unlike an empty ranking, a failed query is not cached: the time stays 0 and the next load
    // asks again.
    EXPECT_EQ(RankingManager::ScoreRankingCacheTime(), 0);
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::Result(), RESULT::SUCCESS);
    EXPECT_EQ(RankingManager::ScoreRankingList()->size(), 1u);
}

TEST_F(Ranking, APlayerBeyondTheBestThousandIsToldItsPlace) {
    // Scores fall by one from 100000 and are all different, so p0 to p999 fill the list and twenty
    // players remain outside it.
    for (int i = 0; i < RankingManager::LoadRankCount + 20; ++i)
        Put("p" + std::to_string(i), {{"score", std::int64_t{100000 - i}}});
    // The score is 98990. Only p0 to p1009 are higher, which is 1010 documents, so the place is
    // 1011; the tie with p1010 does not push the player down.
    Device("me", 100000 - 1010, 0, 0, Fresh);  // ties with p1010
    Startup();
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::ScoreRankingList()->size(), 1000u);
    EXPECT_EQ(RankingManager::UserRankingIndex(), -1);
    EXPECT_EQ(RankingManager::UserPlace(), 1011) << "1010 documents are higher";
    // The list cannot give the place of a player who is not in it, so one count request is sent
    // for the number of higher scores.
    EXPECT_EQ(db->countRequests, 1);

    // UpdateScore accepts only a value above the saved best, so the best is lowered first;
    // otherwise the 1 would be refused and the cached list kept.
    SaveData::SetHiScore(0);
    RankingManager::UpdateScore(1);  // stale
    // Takes the accepted 1 back while the list stays stale, so the load below runs for a player
    // without a score. The cloud still holds 98990, yet the place is 0, so the device's best
    // decides.
    SaveData::SetHiScore(0);
    LoadScoreRanking();
    EXPECT_EQ(RankingManager::UserPlace(), 0) << "no score, no place";
}
