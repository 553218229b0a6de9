/*
 * Pins how saved settings, scores, coins, ships and window placement map onto raw preference keys,
 * and how damaged values read back. Most tests share a fixture that switches to an in-memory
 * store, then write through the typed accessors and read the raw keys, or plant raw numbers and
 * read them through the accessors. The last two tests install stores of their own: one whose
 * transactions roll back, and one on disk that two child processes credit at once. The store in
 * use is static state, so both put the memory store back when they finish.
 */
#include "game/core/SaveData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConst.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

using engine::Preferences;
using tovira::SaveData;

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::UseMemory(); }
    // Raw access past SaveData, used to plant values its setters would not write and to see
    // exactly what they did write.
    engine::PreferenceStore& store() { return Preferences::Store(); }
};

TEST_F(SaveDataTest, FreshInstallReadsTheDefaults) {
    EXPECT_TRUE(SaveData::BgmEnable());
    EXPECT_TRUE(SaveData::SeEnable());
    EXPECT_EQ(SaveData::Coin(), 0);
    EXPECT_EQ(SaveData::HiScore(), 0);
    EXPECT_EQ(SaveData::HiBoss(), 0);
    EXPECT_EQ(SaveData::SelectShip(), 0);
    EXPECT_EQ(SaveData::UserName(), "");
    EXPECT_EQ(SaveData::ShipList(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SaveData::ItemSelect(2, 1));
    EXPECT_FALSE(SaveData::RemoteConfigRequireForceUpdate());
    EXPECT_FALSE(SaveData::DebugRequireForceUpdate());
    EXPECT_EQ(SaveData::AppVersion(), "");
    EXPECT_FALSE(SaveData::ReducedMotion());
}

TEST_F(SaveDataTest, SwitchesStoreOneAndTwoAndReadEverythingButTwoAsOn) {
    struct Case {
        int stored;
        bool reads;
    };
    // Both switches get the same number, so one table covers both keys. 2 is the single value that
    // means off; 0, 3 and -1 show that unexpected numbers fall back to on.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.stored);
        store().SetInt("Bgm", c.stored);
        store().SetInt("Se", c.stored);
        EXPECT_EQ(SaveData::BgmEnable(), c.reads);
        EXPECT_EQ(SaveData::SeEnable(), c.reads);
    }
    // The loop leaves -1 under both keys, so the 2 and the 1 found below must come from the
    // setters.
    SaveData::SetBgmEnable(false);
    EXPECT_EQ(store().GetInt("Bgm"), 2);
    SaveData::SetSeEnable(true);
    EXPECT_EQ(store().GetInt("Se"), 1);
}

TEST_F(SaveDataTest, FlagsStoreOneAndZeroAndReadEverythingButZeroAsTrue) {
    // With a third argument ItemSelect writes, with two it reads. The two indices are joined by a
    // hyphen in the key, here "ItemSelect3-0".
    SaveData::ItemSelect(3, 0, true);
    EXPECT_EQ(store().GetInt("ItemSelect3-0", -1), 1);
    SaveData::ItemSelect(3, 0, false);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().GetInt("ItemSelect3-0", -1), 0);
    store().SetInt("ItemSelect2-1", 7);
    EXPECT_TRUE(SaveData::ItemSelect(2, 1));
    SaveData::SetRemoteConfigRequireForceUpdate(true);
    EXPECT_EQ(store().GetInt("RemoteConfigRequireForceUpdate"), 1);
    // 2 reads as true here, while the same number under "Bgm" reads as off: the two encodings must
    // not be mixed up.
    store().SetInt("DebugRequireForceUpdate", 2);
    EXPECT_TRUE(SaveData::DebugRequireForceUpdate());
    SaveData::SetReducedMotion(true);
    EXPECT_EQ(store().GetInt("reducedMotion", -1), 1);
    SaveData::SetReducedMotion(false);
    EXPECT_EQ(store().GetInt("reducedMotion", -1), 0);
    store().SetInt("reducedMotion", 2);
    EXPECT_TRUE(SaveData::ReducedMotion());
}

// A round trip through SaveData would still pass after a key was renamed, yet existing saves would
// lose that value. Reading the raw keys catches it, and the differing values expose two swapped
// keys.
TEST_F(SaveDataTest, KeysAreExactlyTheStoredNames) {
    SaveData::SetUserName("Aoi");
    SaveData::SetHiScore(120);
    SaveData::SetHiBoss(3);
    SaveData::SetCoin(45);
    SaveData::SetSelectShip(4);
    SaveData::Ship(5, 1);
    SaveData::SetAppUpdateNotificationOffVersion("1.2.0");
    SaveData::SetRemoteConfigCurrentVersion("1.3.0");
    SaveData::SetRemoteConfigStoreUrlAndroid("https://store.example/tovira");
    SaveData::SetAppVersion("1.1.0");
    SaveData::SetDebugCurrentVersion("9.9.9");
    EXPECT_EQ(store().GetString("UserName"), "Aoi");
    EXPECT_EQ(store().GetInt("HiScore"), 120);
    EXPECT_EQ(store().GetInt("HiBoss"), 3);
    EXPECT_EQ(store().GetInt("Coin"), 45);
    EXPECT_EQ(store().GetInt("SelectShip"), 4);
    EXPECT_EQ(store().GetInt("Ship5"), 1);
    EXPECT_EQ(store().GetString("AppUpdateNotificationOffVersion"), "1.2.0");
    EXPECT_EQ(store().GetString("RemoteConfigCurrentVersion"), "1.3.0");
    EXPECT_EQ(store().GetString("RemoteConfigStoreUrlAndroid"), "https://store.example/tovira");
    EXPECT_EQ(store().GetString("AppVersion"), "1.1.0");
    EXPECT_EQ(store().GetString("DebugCurrentVersion"), "9.9.9");
}

TEST_F(SaveDataTest, ReadingShipZeroMakesItsOwnershipPermanentAndClearAllBringsItBack) {
    // Has to come before the first Ship(0), because that read itself stores the 1.
    EXPECT_FALSE(store().HasKey("Ship0"));
    EXPECT_EQ(SaveData::Ship(0), 1);
    EXPECT_EQ(store().GetInt("Ship0"), 1);
    SaveData::SetCoin(10);
    SaveData::ClearAll();
    // Checked before Ship(0) is read again, which would put the key back.
    EXPECT_FALSE(store().HasKey("Ship0"));
    EXPECT_EQ(SaveData::Coin(), 0);
    EXPECT_EQ(SaveData::Ship(0), 1);
}

TEST_F(SaveDataTest, ShipListWritesSixShipsInOrderAndRefusesAShortList) {
    SaveData::SetShipList({1, 1, 0, 1, 0, 1});
    EXPECT_EQ(SaveData::ShipList(), (std::vector<int>{1, 1, 0, 1, 0, 1}));
    // A list of the wrong length is dropped whole. Had its two zeros been written, the list would
    // start 0, 0 instead of 1, 1.
    SaveData::SetShipList({0, 0});
    EXPECT_EQ(SaveData::ShipList(), (std::vector<int>{1, 1, 0, 1, 0, 1}));
}

TEST_F(SaveDataTest, StoredNumbersOutsideTheirRangeReadAsTheNearestValidOneAndSumsStopAtTheTop) {
    tovira::testing::LogCapture log{engine::LogType::Warning};
    struct Case {
        const char* key;
        int stored;
        // A plain function pointer, so accessors without arguments fit directly; Ship needs an
        // index and goes through a lambda that captures nothing.
        int (*read)();
        int expected;
    };
    // Amounts clamp to the nearer end: -500 coins read as 0 and 2147483612 as CoinMax. A ship
    // index has no useful nearest value, so both 99 and -3 fall back to ship 0.
    const Case cases[] = {
        {"Coin", -500, &SaveData::Coin, 0},
        {"Coin", 2147483612, &SaveData::Coin, SaveData::CoinMax},
        {"Coin", 1234, &SaveData::Coin, 1234},
        {"HiScore", -1, &SaveData::HiScore, 0},
        {"HiBoss", 2147483647, &SaveData::HiBoss, SaveData::BossMax},
        {"SelectShip", 99, &SaveData::SelectShip, 0},
        {"SelectShip", -3, &SaveData::SelectShip, 0},
        {"Ship2", -7, [] { return SaveData::Ship(2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        store().SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
    EXPECT_FALSE(log.messages.empty());

    store().SetInt("Coin", 2147483612);
    EXPECT_EQ(SaveData::AddCoin(1), SaveData::CoinMax) << "a coin on top of damage never wraps";
    EXPECT_EQ(SaveData::AddCoin(2147483647), SaveData::CoinMax);
    // Written as a subtraction because 2147483648 does not fit an int. Adding the lowest int to
    // CoinMax lands on 0, which is why the next credit of 30 gives exactly 30.
    EXPECT_EQ(SaveData::AddCoin(-2147483647 - 1), 0);
    EXPECT_EQ(SaveData::AddCoin(30), 30);
    SaveData::SetCoin(-5);
    // Read raw to show that the setter clamps before storing, not just the getter afterwards.
    EXPECT_EQ(store().GetInt("Coin"), 0);
}

TEST_F(SaveDataTest, WindowPlacementIsKeptWholeAndDamageReadsAsNone) {
    EXPECT_EQ(SaveData::WindowPlacement(), std::nullopt);
    // A negative x is a valid position, so the range check must not simply refuse values below
    // zero.
    const engine::WindowPlacement placed{-1200, 40, 432, 768, true};
    SaveData::SetWindowPlacement(placed);
    EXPECT_EQ(SaveData::WindowPlacement(), placed);
    EXPECT_EQ(store().GetInt("WindowFullscreen"), 1);

    tovira::testing::LogCapture log{engine::LogType::Warning};
    struct Case {
        const char* key;
        int stored;
    };
    for (const Case c :
         {Case{"WindowWidth", 3}, Case{"WindowHeight", 2147483647}, Case{"WindowX", -2147483647}}) {
        SCOPED_TRACE(c.key);
        // Saves a good placement again before damaging one key, so each case fails for its own key
        // and not for the one before.
        SaveData::SetWindowPlacement(placed);
        store().SetInt(c.key, c.stored);
        EXPECT_EQ(SaveData::WindowPlacement(), std::nullopt);
    }
    SaveData::SetWindowPlacement(placed);
    store().DeleteKey("WindowY");
    EXPECT_EQ(SaveData::WindowPlacement(), std::nullopt) << "a placement saved in part";
}

TEST_F(SaveDataTest, TheBestOnlyRisesAndStopsAtTheTop) {
    EXPECT_TRUE(SaveData::RaiseHiScore(500));
    EXPECT_FALSE(SaveData::RaiseHiScore(400));
    EXPECT_EQ(SaveData::HiScore(), 500);
    // Even a raise that is cut down to BossMax counts as a raise and returns true.
    EXPECT_TRUE(SaveData::RaiseHiBoss(2147483647));
    EXPECT_EQ(SaveData::HiBoss(), SaveData::BossMax);
}

// A store on a full disk: every transaction's commit fails and rolls its writes back.
class RolledBack final : public engine::PreferenceStore {
public:
    std::optional<int> FindInt(const std::string& key) const override { return values_.FindInt(key); }
    std::optional<std::string> FindString(const std::string& key) const override {
        return values_.FindString(key);
    }
    void SetInt(const std::string& key, int value) override { values_.SetInt(key, value); }
    void SetString(const std::string& key, const std::string& value) override {
        values_.SetString(key, value);
    }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void DeleteKey(const std::string& key) override { values_.DeleteKey(key); }
    void DeleteAll() override { values_.DeleteAll(); }
    bool IsPersistent() const override { return true; }
    bool Transact(const std::function<void()>& change) override {
        // Copies all values before the change runs. The change sees its own writes while it runs,
        // and then they vanish together.
        const engine::MemoryPreferenceStore before = values_;
        change();
        values_ = before;
        return false;
    }

private:
    engine::MemoryPreferenceStore values_;
};

TEST(SaveDataFullDisk, ACreditThatCouldNotBeCommittedReportsTheCoinsStoredNotTheOnesHoped) {
    Preferences::Use(std::make_unique<RolledBack>());
    // Written outside a transaction, so these 10 coins stay. AddCoin(5) reaches 15 only inside the
    // transaction that is undone.
    Preferences::Store().SetInt("Coin", 10);
    EXPECT_EQ(SaveData::AddCoin(5), 10);
    EXPECT_EQ(SaveData::Coin(), 10);
    Preferences::UseMemory();
}

TEST(SaveDataTwoGames, TwoGamesCreditingCoinsOnOneFolderLoseNone) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tovira-two-games-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    // Lets go of the folder before the children start, so they do not inherit an open connection.
    Preferences::UseMemory();
    constexpr int Coins = 300;
    // Both start crediting at once, each through its own connection, as two programs do.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    auto game = [&] {
        ::close(go[1]);
        char byte = 0;
        // The pipe is the starting signal: read returns 0 once no process holds the write end
        // open. That needs both children to have closed their copy and the parent to have closed
        // its own after starting them.
        if (::read(go[0], &byte, 1) != 0) return 3;
        tovira::testing::LogCapture log;
        // Opening again and again while the other game writes: an open must never disturb the
        // other's hold on the file (a closed second descriptor would drop this process's locks).
        for (int round = 0; round < 10; ++round) {
            if (!Preferences::Open(dir).persistent) return 1;
            for (int i = 0; i < Coins / 10; ++i) SaveData::AddCoin(1);
            Preferences::UseMemory();
        }
        // Exit codes name the failure: 1 the store did not open as persistent, 2 something was
        // logged, 3 the starting signal failed.
        return log.messages.empty() ? 0 : 2;
    };
    const pid_t first = tovira::testing::StartChild(game);
    const pid_t second = tovira::testing::StartChild(game);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(tovira::testing::WaitChild(first), 0);
    EXPECT_EQ(tovira::testing::WaitChild(second), 0);
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    // Ten rounds of 30 credits make 300 per child, so 600 in all. A read and write that
    // interleaved with the other child's would leave fewer.
    EXPECT_EQ(SaveData::Coin(), 2 * Coins);
    Preferences::UseMemory();
    fs::remove_all(dir);
}
