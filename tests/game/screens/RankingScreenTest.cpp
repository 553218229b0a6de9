/*
 * Tests the ranking screen built from its real template, from the stored scores to the rows, page
 * buttons, name entry, error texts and replay download. Tests first fill the fake database and
 * SaveData; RankingManager::Setup then runs the start-up, and the screen loads its list once its
 * template is copied into the scene. Open does both steps in that order. The sign-in, the database
 * and the manager's ranking are reached through static state, so the fixture installs and removes
 * them around each test. Answers arrive over several frames, and the world has to be stepped
 * before anything is read.
 */
#include "game/screens/RankingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/screens/RankingScreenTemplate.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Utf8.h"
#include "game/core/SaveData.h"
#include "game/core/WatchedPlay.h"
#include "game/online/CloudManager.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/Fade.h"
#include "game/screens/ScreenManager.h"
#include "services/database/FakeDocumentDatabase.h"
#include "services/plays/FakePlays.h"
#include "services/signin/FakeSignIn.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using tovira::RankingData;
using tovira::RankingManager;
using tovira::RankingScreen;
using tovira::SaveData;

namespace {

// A copy of what one row displays, so it can still be compared after the screen has turned the
// page or replaced its rows.
struct Row {
    bool shown;
    std::string rank, name, score;
    bool green;
};

// The ranking screen from its template, over a fake sign-in and database.
class RankingScreenTest : public ::testing::Test {
public:
    // The manager's static ranking is cleared before anything else, and the fakes are in place
    // before the manager component exists. A user is signed in from the start; tests that need
    // none clear it themselves.
    void SetUp() override {
        RankingManager::ResetState();
        tovira::CloudManager::Reset();
        tovira::CloudManager::Init();
        tovira::services::SignIn::Use(signIn);
        tovira::services::DocumentDatabase::Use(db);
        signIn->currentUser = "me";
        manager = &world.Scene().CreateObject("Persistent").AddComponent<RankingManager>();
        world.Step();  // the cloud services' check completes
    }
    void TearDown() override {
        RankingManager::ResetState();
        tovira::services::SignIn::Use(nullptr);
        tovira::services::DocumentDatabase::Use(nullptr);
    }
    // Players "p0", "p1", … with these scores, in this order.
    void Players(const std::vector<int>& scores) {
        for (std::size_t i = 0; i < scores.size(); ++i)
            db->Put("Tovira", {"p" + std::to_string(i),
                               {{"name", "n" + std::to_string(i)}, {"score", std::int64_t{scores[i]}}}});
    }
    // The title's start-up, then the screen and its load.
    RankingScreen& Open() {
        // Scores and the saved name have to be in place before this, because the start-up already
        // uses them: the player's own score is uploaded here and then counts among the entries.
        manager->Setup();
        world.Step(5);
        auto& root = world.Scene().CreateCopy(tovira::content::RankingScreenTemplate::Template());
        // Gives the list's query time to be answered and the rows time to be filled before the
        // test looks at them.
        world.Step(90);
        return *root.GetComponent<RankingScreen>();
    }
    static Row Read(const RankingData& data) {
        // The frame is optional. Without one the row reads as neither shown nor green, which is
        // why shown means nothing for a row that has no frame.
        const engine::Image* frame = data.frame.Get();
        const bool shown = frame && frame->Owner().ActiveSelf();
        const engine::Text* name = data.userName.Get();
        const engine::InputField* field = data.userNameEdit.Get();
        // A list row shows its name in a text, the player's own row below the list in an input
        // field. One of the two must be set, as the field is read without a check when there is no
        // text.
        return {shown, data.userRank->text, name ? name->text : field->GetText(), data.userScore->text,
                frame && frame->color == RankingData::OwnRowColour};
    }
    // Follows the order of the children, so the result's index is the row's place on the page.
    // Objects already destroyed but still in the hierarchy are skipped, or old rows would mix with
    // the new ones after a page turn.
    std::vector<Row> Rows(const RankingScreen& screen) const {
        std::vector<Row> rows;
        for (engine::Transform* t : screen.listParent->GetTransform().Children())
            if (t->Owner().IsAlive())
                if (const RankingData* data = t->Owner().GetComponent<RankingData>())
                    rows.push_back(Read(*data));
        return rows;
    }
    int RegisteredNames() const {
        return static_cast<int>(
            std::count_if(log.messages.begin(), log.messages.end(), [](const std::string& m) {
                return m.find("LogEvent : af_regist_user_name") != std::string::npos;
            }));
    }

    tovira::testing::TestWorld world;
    tovira::testing::LogCapture log{engine::LogType::Log};
    std::shared_ptr<tovira::services::FakeSignIn> signIn = std::make_shared<tovira::services::FakeSignIn>();
    std::shared_ptr<tovira::services::FakeDocumentDatabase> db =
        std::make_shared<tovira::services::FakeDocumentDatabase>();
    RankingManager* manager = nullptr;
    // Set by the error cases and acted on only after the start-up, so the fault hits the screen's
    // query and not the manager's own calls.
    bool failQuery = false, holdQuery = false;
};

// Descending(3, 10) gives 10, 9, 8: distinct scores, so an entry's index plus one is its place.
std::vector<int> Descending(int count, int from) {
    std::vector<int> scores;
    for (int i = 0; i < count; ++i) scores.push_back(from - i);
    return scores;
}

}  // namespace

TEST_F(RankingScreenTest, OpensOnThePlayersPageWithItsRowGreen) {
    Players(Descending(40, 1000));
    SaveData::SetUserName("me!");
    // The player p22 also has 978, so the two tie at place 23, and the player's own entry is
    // expected to come first.
    SaveData::SetHiScore(978);  // index 22 once uploaded: 1000 … 978 has 22 higher
    RankingScreen& screen = Open();
    ASSERT_EQ(screen.ErrorKey(), "");
    EXPECT_EQ(RankingManager::UserRankingIndex(), 22);
    // With ten rows to a page, index 22 lies on page 2, counted from zero, in row 22 - 20 = 2. The
    // label counts from one, hence "3/5".
    EXPECT_EQ(screen.Page(), 2);
    EXPECT_EQ(screen.MaxPage(), 4) << "41 entries";
    EXPECT_EQ(screen.pageNum->text, "3/5");
    EXPECT_FALSE(screen.loading->ActiveSelf());
    const auto rows = Rows(screen);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[2].name, "me!");
    EXPECT_EQ(rows[2].rank, "23");
    EXPECT_TRUE(rows[2].green);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.green; }), 1);
    EXPECT_TRUE(screen.leftButton->ActiveSelf());
    EXPECT_TRUE(screen.rightButton->ActiveSelf());
    const Row own = Read(*screen.userRank);
    EXPECT_EQ(own.rank, "23");
    EXPECT_FALSE(own.green) << "the own row below the list is not framed green";

    // Two turns lead from page 2 to the last one, page 4. It holds index 40 alone, so its first
    // row is place 41 and the rest are empty.
    screen.OnRight();
    screen.OnRight();
    world.Step();
    EXPECT_EQ(screen.Page(), 4);
    EXPECT_FALSE(screen.rightButton->ActiveSelf());
    EXPECT_EQ(Rows(screen)[0].rank, "41");
    EXPECT_FALSE(Rows(screen)[1].shown) << "beyond the list: an empty row";
    // The button is hidden by now, but the handler can still be called and has to hold the limit
    // itself.
    screen.OnRight();
    EXPECT_EQ(screen.Page(), 4) << "no page beyond the last";
}

TEST_F(RankingScreenTest, APlayerOutsideTheListSeesADashOrItsCountedPlace) {
    struct Case {
        const char* what;
        int count;  // other players, scores 5000 down
        int hiScore;
        const char* ownRank;
    };
    // With a score of 3999, the scores 5000 to 4000 are higher. That is 1001 players, so the place
    // is 1002, although the list stops at 1000 and the index is -1.
    for (const Case& c : {Case{"no score: not listed, a dash", 12, 0, "-"},
                          Case{"beyond the best 1000: the counted place", 1003, 5000 - 1001, "1002"}}) {
        // Each round needs an empty database and a cleared ranking, or the players of the round
        // before would be counted as well.
        RankingManager::ResetState();
        db = std::make_shared<tovira::services::FakeDocumentDatabase>();
        tovira::services::DocumentDatabase::Use(db);
        Players(Descending(c.count, 5000));
        SaveData::SetHiScore(c.hiScore);
        RankingScreen& screen = Open();
        EXPECT_EQ(RankingManager::UserRankingIndex(), -1) << c.what;
        EXPECT_EQ(screen.Page(), 0) << c.what;
        EXPECT_EQ(Read(*screen.userRank).rank, c.ownRank) << c.what;
        EXPECT_TRUE(screen.pencil->ActiveSelf()) << "no name yet: the pencil shows";
        // The old screen is removed before the next round opens another one in the same world; the
        // step lets the removal take effect.
        engine::Destroy(screen.Owner());
        world.Step();
    }
}

TEST_F(RankingScreenTest, APlaceAbove100OpensOnTheFirstPageAndShowsThePlace) {
    Players(Descending(130, 1000));
    // The scores 1000 to 881 are higher, 120 in all. The index is valid, but it lies past the last
    // page, so the screen opens at the start instead of on page 12.
    SaveData::SetHiScore(880);  // 120 higher: place 121
    RankingScreen& screen = Open();
    EXPECT_EQ(RankingManager::UserRankingIndex(), 120);
    EXPECT_EQ(screen.Page(), 0);
    EXPECT_EQ(Read(*screen.userRank).rank, "121");
    EXPECT_EQ(screen.MaxPage(), 9) << "the last shown place is 100, at index 99";
}

TEST_F(RankingScreenTest, TiesAtPlace100KeepEntriesPastIndex99AndLaterPlacesAreEmptyRows) {
    // 98 different scores, four sharing place 99, then place 103.
    std::vector<int> scores = Descending(98, 1000);
    // These four take the indices 98 to 101 and share place 99. The next score, at index 102, is
    // place 103, because a tie uses up the places after it.
    for (int i = 0; i < 4; ++i) scores.push_back(500);
    scores.push_back(400);
    Players(scores);
    RankingScreen& screen = Open();
    EXPECT_EQ(screen.MaxPage(), 10) << "index 101 still has place 99";
    // The player has no score here, so the screen opens on page 0 and ten turns reach page 10.
    // That page starts at index 100, which leaves two entries of place 99 for its first rows.
    for (int i = 0; i < 10; ++i) screen.OnRight();
    world.Step();
    const auto rows = Rows(screen);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].rank, "99");
    EXPECT_EQ(rows[1].rank, "99");
    EXPECT_FALSE(rows[2].shown) << "place 103 is beyond the shown places";
    EXPECT_FALSE(rows[3].shown);
}

TEST_F(RankingScreenTest, ANameEntryIsSavedShownAtOnceAndAnEmptyOneRestoresTheName) {
    Players({300, 200});
    // 250 falls between the two other scores, so the player's entry is at index 1 in both the rows
    // and the manager's list.
    SaveData::SetHiScore(250);
    RankingScreen& screen = Open();
    engine::InputField& field = *screen.userRank->userNameEdit;
    ASSERT_TRUE(screen.pencil->ActiveSelf());

    field.Focus();
    EXPECT_FALSE(screen.pencil->ActiveSelf()) << "editing hides the pencil";
    // The emoji and the tab are dropped one by one while the characters around them stay, so a
    // mixed entry is filtered and not refused as a whole.
    field.Type("あお😀い\tX");
    EXPECT_EQ(field.GetText(), "あおいX") << "emoji and control characters are refused";
    // Losing the focus is what submits the entry. Saving, the new name in the list and the log
    // event all follow from it.
    field.Unfocus();
    EXPECT_EQ(SaveData::UserName(), "あおいX");
    EXPECT_EQ(Rows(screen)[1].name, "あおいX") << "shown at once in the list";
    EXPECT_EQ((*RankingManager::ScoreRankingList())[1].name, "あおいX");
    // The stored ranking still has the old name, so the manager has to remember that an update is
    // due.
    EXPECT_TRUE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(RegisteredNames(), 1);

    field.Focus();
    field.SetText("");
    field.Unfocus();
    EXPECT_EQ(field.GetText(), "あおいX") << "an empty entry puts the saved name back";
    EXPECT_EQ(RegisteredNames(), 1) << "and sends nothing";

    field.Focus();
    field.SetText("あおいX");
    field.Unfocus();
    EXPECT_EQ(RegisteredNames(), 2) << "an unchanged name is still a registration";

    field.Focus();
    // More letters than the field takes. The limit is counted in characters, not bytes, which is
    // why the length is measured with Utf8::Length: each kana is three bytes long.
    field.Type("abcdefghijklmnopq");
    EXPECT_EQ(engine::Utf8::Length(field.GetText()), static_cast<std::size_t>(RankingManager::MaxNameLength));
}

TEST_F(RankingScreenTest, ErrorsShowTheirLocalisedKey) {
    struct Case {
        const char* what;
        std::function<void(RankingScreenTest&)> arrange;
        const char* key;
    };
    const std::vector<Case> cases{
        {"not signed in",
         [](RankingScreenTest& t) {
             // Clearing the user is not enough, since a sign-in could succeed again; the next
             // attempt is made to fail as well.
             t.signIn->FailNext();
             t.signIn->currentUser.clear();
         },
         "connection_error"},
        {"a failed query",
         [](RankingScreenTest& t) {
             t.Players({5});
             t.failQuery = true;
         },
         "connection_error"},
        {"an empty ranking", [](RankingScreenTest&) {}, "no_data"},
        {"a query that never answers",
         [](RankingScreenTest& t) {
             t.Players({5});
             t.holdQuery = true;
         },
         "connection_error"},
    };
    for (const Case& c : cases) {
        RankingManager::ResetState();
        // New fakes for each case, so that a held answer, an armed failure or stored players from
        // one case cannot change the next.
        signIn = std::make_shared<tovira::services::FakeSignIn>();
        signIn->currentUser = "me";
        db = std::make_shared<tovira::services::FakeDocumentDatabase>();
        tovira::services::SignIn::Use(signIn);
        tovira::services::DocumentDatabase::Use(db);
        failQuery = holdQuery = false;
        c.arrange(*this);
        manager->Setup();
        world.Step(5);
        // Armed after the start-up's frames. FailNext hits the next call, and armed earlier it
        // would be used up by the manager instead of the screen's query.
        if (failQuery) db->FailNext();
        if (holdQuery) db->completions.SetHolding(true);
        // Open is not used here, because it runs Setup itself and leaves no gap between start-up
        // and load in which to arm the fault.
        auto& root = world.Scene().CreateCopy(tovira::content::RankingScreenTemplate::Template());
        auto& screen = *root.GetComponent<RankingScreen>();
        world.RunSeconds(1.5);
        if (holdQuery) {
            EXPECT_TRUE(screen.loading->ActiveSelf()) << "still loading";
            // That makes 15.5 s since the screen was created, still without an error. One second
            // later the time limit must have struck.
            world.RunSeconds(14.0);
            EXPECT_EQ(screen.ErrorKey(), "") << "15 s are allowed";
            world.RunSeconds(1.0);
        }
        EXPECT_EQ(screen.ErrorKey(), c.key) << c.what;
        EXPECT_TRUE(screen.errorMessage->ActiveSelf()) << c.what;
        EXPECT_FALSE(screen.loading->ActiveSelf()) << c.what;
        EXPECT_FALSE(screen.pageObj->ActiveSelf()) << c.what;
        // Answers still held are discarded before the screen goes, so that none can arrive during
        // a later case.
        db->completions.Drop();
        engine::Destroy(root);
        world.Step();
    }
}

TEST_F(RankingScreenTest, BackTwiceLoadsTheTitleOnce) {
    // The null backend keeps a record of the requests made to it, which lets the test count clicks
    // without any sound being played.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    auto& scene = world.Scene();
    auto& soundObject = scene.CreateObject("SoundManager");
    auto clip = std::make_shared<engine::SoundClip>("click", 22050, 1, std::vector<float>(2205, 0.0f));
    auto& click = soundObject.AddComponent<engine::SoundSource>(clip, false, 1.0f);
    soundObject.AddComponent<tovira::SoundManager>();
    auto& fadeObject = scene.CreateObject("Fade");
    auto& cover = scene.CreateObject("Cover", &fadeObject.GetTransform()).AddComponent<engine::CanvasGroup>();
    auto& fade = fadeObject.AddComponent<tovira::Fade>();
    fade.coverGroup = &cover;
    auto& screens = scene.CreateObject("ScreenManager").AddComponent<tovira::ScreenManager>();
    screens.fade = &fade;
    // A local class cannot use an ordinary local variable of the function around it, so the
    // counter is static. It keeps its value between runs and is therefore set to zero separately.
    static int titles = 0;
    titles = 0;
    struct Title : tovira::ScreenBase {
        void ScreenInit() override { ++titles; }
    };
    // Fills every slot with the counting screen, so an exit to any screen at all raises the
    // counter. The start screen's slot is overwritten right after.
    for (auto& t : screens.screenList)
        t = engine::Template("Title", [](engine::SceneObject& root) { root.AddComponent<Title>(); });
    // The first screen the manager makes is the ranking.
    screens.screenList[0] = tovira::content::RankingScreenTemplate::Template();
    Players({10});
    manager->Setup();
    world.Step(90);
    ASSERT_EQ(screens.Screen()->Owner().Name(), tovira::content::RankingScreenTemplate::Name);

    // Down and up go into separate frames, so the second round is a new press and not a key held
    // down. It comes while the first exit is still under way, which is the moment that could start
    // a second one.
    for (int press = 0; press < 2; ++press) {
        world.BeforeEachFrame([] { engine::Input::FeedKeyDown(engine::Key::Escape); });
        world.Step();
        world.BeforeEachFrame([] { engine::Input::FeedKeyUp(engine::Key::Escape); });
        world.Step();
    }
    world.BeforeEachFrame(nullptr);
    // Long enough for the fade and the change of screen to finish, and for a second change to show
    // up if one had been started.
    world.RunSeconds(2.5);
    const auto clicks = audio.Requests(click.Voice());
    EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "play click"), 1) << "one exit, one click";
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(screens.CurrentScreenNum(), tovira::ScreenManager::ScreenNum::Title);
}

// The watch button: on the rows whose player has a kept play, which it downloads for the replay
// screen; a failed download says which way it failed and leaves the ranking as it was.
TEST_F(RankingScreenTest, TheWatchButtonDownloadsARowsKeptPlayOrSaysWhyNot) {
    auto plays = std::make_shared<tovira::services::FakePlays>();
    tovira::services::Plays::Use(plays);
    plays->replays["r-top"] = "a record";
    Players({900, 800, 700});
    // Writes p0 again, now with a replay id that the fake service knows. The id given to p2 is not
    // among its replays, so that row offers the button but its download finds nothing.
    db->Put("Tovira", {"p0", {{"name", "n0"}, {"score", std::int64_t{900}}, {"replayId", "r-top"}}});
    db->Put("Tovira", {"p2", {{"name", "n2"}, {"score", std::int64_t{700}}, {"replayId", "r-gone"}}});
    RankingScreen& screen = Open();
    ASSERT_EQ(screen.ErrorKey(), "");
    // One flag for each live row, in list order. Three players leave the fourth row empty, and an
    // empty row must not offer a play.
    std::vector<bool> watchable;
    for (engine::Transform* t : screen.listParent->GetTransform().Children())
        if (const RankingData* data = t->Owner().GetComponent<RankingData>(); data && t->Owner().IsAlive())
            watchable.push_back(data->watchButton->Owner().ActiveSelf());
    ASSERT_GE(watchable.size(), 3u);
    EXPECT_EQ(std::vector<bool>(watchable.begin(), watchable.begin() + 4),
              (std::vector<bool>{true, false, true, false}))
        << "only the rows with a kept play, and no empty row";

    // The index is the entry's place in the ranking, counted from zero. The offline case uses row
    // 0, whose play does exist, so its failure can come only from the service.
    struct Case {
        const char* what;
        int index;
        int failures;
        const char* errorKey;
    };
    for (const Case& c : {Case{"gone", 2, 0, "replay_missing"}, Case{"offline", 0, 1, "replay_failed"},
                          Case{"kept", 0, 0, ""}}) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier case may have left, so that a play found afterwards was put
        // there by this download.
        tovira::WatchedPlay::Next().reset();
        plays->FailNext(c.failures);
        screen.OnWatch(c.index);
        EXPECT_TRUE(screen.IsDownloading());
        // Progress and failure share one message: it reads "replay_loading" during the download
        // and is then replaced by the error or emptied.
        EXPECT_EQ(screen.ErrorKey(), "replay_loading");
        EXPECT_TRUE(screen.loading->ActiveSelf()) << "the download shows its progress";
        world.Step(3);
        EXPECT_FALSE(screen.IsDownloading());
        EXPECT_FALSE(screen.loading->ActiveSelf());
        EXPECT_EQ(screen.ErrorKey(), c.errorKey);
        // A play is handed over exactly when no error is expected; comparing the first character
        // with zero tests for the empty key.
        EXPECT_EQ(tovira::WatchedPlay::Next().has_value(), *c.errorKey == '\0');
    }
    // The kept case runs last, so its play is still waiting here, together with the name and score
    // of the row it came from.
    EXPECT_EQ(tovira::WatchedPlay::Next()->record, "a record");
    EXPECT_EQ(tovira::WatchedPlay::Next()->name, "n0");
    EXPECT_EQ(tovira::WatchedPlay::Next()->score, 900);
    // The waiting play is static and would otherwise be carried over into later tests.
    tovira::WatchedPlay::Next().reset();
    tovira::services::Plays::Use(nullptr);
}
