/*
 * Opens the title screen on the shipped ship table and checks its shop: the ships shown, what can
 * be paid, the counting of won coins, the reminders and what the save holds afterwards. A test
 * sets SaveData and GameData, calls Open, presses buttons by calling their handlers, then reads
 * the screen, the save and the log. Two wrappers around the on-disk store force bad moments: one
 * lets a second connection win coins during a payment, the other kills the process after a given
 * write. Those tests reopen the file to see what reached the disk.
 */
#include "game/screens/ShipSelect.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "content/screens/TitleScreenTemplate.h"
#include "content/ships/ShipTable.h"
#include "content/sound/PlaySounds.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/LocalPushNotification.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/TweenMove.h"
#include "services/notifications/FakeNotificationScheduler.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using tovira::GameData;
using tovira::SaveData;
using tovira::ShipSelect;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;

namespace {

// Prices come from the table, so the tests need no change when it is retuned. Unlike Price(), this
// works before a title is open.
int TablePrice(int ship) {
    return (*tovira::content::ShipTable::Get())[static_cast<std::size_t>(ship)].price;
}
int TableItemPrice(int ship, int item) {
    return (*tovira::content::ShipTable::Get())[static_cast<std::size_t>(ship)]
        .shipItemDatas[static_cast<std::size_t>(item)]
        .price;
}

// The title screen from its template, on the shipped ship table.
struct Shop : ::testing::Test {
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    LogCapture events{engine::LogType::Log};
    ShipSelect* select = nullptr;
    // The title's sound sources in the order they sit on it: 0 the music, 1 the purchase chime, 2
    // the loop while coins are counted, 3 the sound at the end of the count.
    engine::SoundSource* titleSound[4] = {};

    // GameData is static and would otherwise carry coins and items from one test into the next.
    void SetUp() override { GameData::Reset(); }
    // Save and game data have to be set before this call, since the title reads them as it comes
    // up. The sound manager lives outside the title and is made only once, so Open can run again
    // after the old title is destroyed.
    void Open() {
        auto& scene = world.Scene();
        engine::TweenSystem::Of(scene);
        if (!scene.FindFirst<tovira::SoundManager>()) {
            auto& persistent = scene.CreateObject("Persistent");
            persistent.AddComponent<engine::SoundSource>(tovira::content::PlaySounds::Click(), false, 1.0f);
            persistent.AddComponent<tovira::SoundManager>();
        }
        engine::SceneObject& screen = scene.CreateCopy(tovira::content::TitleScreenTemplate::Template());
        tovira::SoundManager::Instance()->Setup(screen);
        auto sources = screen.GetComponents<engine::SoundSource>();
        for (std::size_t i = 0; i < 4 && i < sources.size(); ++i) titleSound[i] = sources[i];
        world.Step();
        select = scene.FindFirst<ShipSelect>();
        ASSERT_NE(select, nullptr);
    }
    int Price(int ship) const { return select->shipInfo[static_cast<std::size_t>(ship)].price; }
    int ItemPrice(int ship, int item) const {
        return select->shipInfo[static_cast<std::size_t>(ship)]
            .shipItemDatas[static_cast<std::size_t>(item)]
            .price;
    }
    void Slide(int plus) {
        select->OnChangeShip(plus);
        world.Step(40);
    }
    // An empty reference counts as hidden, and so does an active object under an inactive parent.
    bool Shown(const engine::Ref<engine::SceneObject>& o) const {
        return o.Get() && o.Get()->ActiveInHierarchy();
    }
    // Matches the line up to the space after the name, so the parameters that follow do not matter
    // and a longer event name with the same beginning is not counted.
    int Events(const std::string& name) const {
        return static_cast<int>(
            std::count_if(events.messages.begin(), events.messages.end(), [&](const std::string& m) {
                return m.rfind("<color=lime>LogEvent : af_" + name + " ", 0) == 0;
            }));
    }
    // Index of the first visible guide text: 0 while an item can still be paid, 1 when not even
    // the cheapest can, 2 once one is chosen, -1 when none shows.
    int Guide() const {
        for (int g = 0; g < 3; ++g)
            if (Shown(select->guideText[static_cast<std::size_t>(g)])) return g;
        return -1;
    }
};

TEST_F(Shop, ANewPlayerSeesTheFirstShipToSailAndTheSecondToBuy) {
    Open();
    // The row is the owned ships plus the next one for sale: one owned gives two, and buying the
    // second gives three.
    EXPECT_EQ(select->ShipCount(), 2);
    EXPECT_EQ(select->ShipIndex(), 0);
    EXPECT_TRUE(select->startButton->interactable);
    EXPECT_FALSE(select->buyButton->Owner().ActiveSelf());
    EXPECT_FALSE(Shown(select->arrowShipLeft));
    EXPECT_TRUE(Shown(select->arrowShipRight));
    Slide(1);
    EXPECT_EQ(select->ShipIndex(), 1);
    EXPECT_FALSE(select->startButton->interactable);
    EXPECT_TRUE(select->buyButton->Owner().ActiveSelf());
    EXPECT_EQ(select->priceText->text, std::to_string(Price(1)));
    EXPECT_FALSE(select->buyButton->interactable) << "no coins";
    EXPECT_TRUE(Shown(select->shortageCoinMessage));
    EXPECT_FALSE(Shown(select->arrowShipRight));
}

TEST_F(Shop, BuyingPaysOnceAndAddsTheNextShipToTheRow) {
    // The extra 7 is what must remain, so a missing, double or wrong charge shows at once.
    SaveData::SetCoin(TablePrice(1) + 7);
    Open();
    Slide(1);
    ASSERT_TRUE(select->buyButton->interactable);
    select->OnBuyButton();
    EXPECT_EQ(SaveData::Coin(), 7);
    EXPECT_EQ(SaveData::Ship(1), 1);
    EXPECT_EQ(SaveData::SelectShip(), 1);
    EXPECT_EQ(select->ShipCount(), 3);
    EXPECT_TRUE(Shown(select->buyNow));
    EXPECT_TRUE(titleSound[1]->IsPlaying()) << "the purchase chime";
    EXPECT_EQ(Events("unlock_ship"), 1);
    select->OnBuyButton();
    EXPECT_EQ(SaveData::Coin(), 7) << "an owned ship is not paid again";
    EXPECT_EQ(Events("unlock_ship"), 1);
}

TEST_F(Shop, AShipBoughtByAnotherGameOnTheFolderIsShownOwnedWhenBuyIsPressed) {
    SaveData::SetCoin(TablePrice(1) + 7);
    Open();
    Slide(1);
    ASSERT_FALSE(select->startButton->interactable);
    // The other game buys the same ship and selects its first one.
    SaveData::Ship(1, 1);
    SaveData::SetCoin(7);
    SaveData::SetSelectShip(0);
    select->OnBuyButton();
    EXPECT_EQ(SaveData::Coin(), 7) << "paid twice";
    EXPECT_EQ(select->ShipIndex(), 1) << "the shown ship stays";
    EXPECT_TRUE(select->startButton->interactable) << "START stays off";
    EXPECT_EQ(select->ShipCount(), 3);
    EXPECT_EQ(Events("unlock_ship"), 0);
}

TEST_F(Shop, WithEveryShipOwnedTheRowEndsWithoutARightArrow) {
    // Ships 0 to 4 are owned and the sixth is bought below, which leaves no next ship to add: the
    // row stays at 6 and index 5 is its end.
    for (int id = 0; id < 5; ++id) SaveData::Ship(id, 1);
    SaveData::SetCoin(1'000'000);
    SaveData::SetSelectShip(5);
    Open();
    select->OnBuyButton();
    EXPECT_EQ(select->ShipCount(), 6);
    EXPECT_EQ(select->ShipIndex(), 5);
    world.Step();
    EXPECT_FALSE(Shown(select->arrowShipRight));
    EXPECT_TRUE(Shown(select->arrowShipLeft));
}

TEST_F(Shop, ARememberedChoiceThatCannotBePaidIsClearedAndTheGuideSaysSo) {
    SaveData::ItemSelect(0, 0, true);
    SaveData::ItemSelect(0, 1, true);
    // One coin short of both together. The two choices are dropped as a pair instead of keeping
    // one that fits, so the sum to pay is 0.
    SaveData::SetCoin(TableItemPrice(0, 0) + TableItemPrice(0, 1) - 1);
    Open();
    EXPECT_FALSE(SaveData::ItemSelect(0, 0));
    EXPECT_FALSE(SaveData::ItemSelect(0, 1));
    EXPECT_EQ(select->SelectPrice(), 0);
    EXPECT_EQ(Guide(), 0) << "each item alone can still be paid";
}

TEST_F(Shop, AnItemThatNoLongerFitsIsMaskedButAChosenOneNeverIs) {
    // Enough for the dearer item alone: choosing it leaves too little for the other.
    SaveData::SetCoin(std::max(TableItemPrice(0, 0), TableItemPrice(0, 1)));
    Open();
    EXPECT_EQ(Guide(), 0);
    EXPECT_EQ(select->coinChange->text, "") << "with nothing picked there is no change to show";
    tovira::ShipItem* heart = select->shipItems[0].Get();
    tovira::ShipItem* cannon = select->shipItems[1].Get();
    EXPECT_EQ(heart->countText->text.front(), '+') << "the heart item's count has a sign";
    EXPECT_NE(cannon->countText->text.front(), '+');
    tovira::ShipItem* dear = TableItemPrice(0, 1) >= TableItemPrice(0, 0) ? cannon : heart;
    tovira::ShipItem* other = dear == cannon ? heart : cannon;
    dear->OnSelect();
    EXPECT_TRUE(SaveData::ItemSelect(0, dear->ItemId()));
    EXPECT_EQ(Guide(), 2);
    EXPECT_FALSE(Shown(dear->disableMask));
    EXPECT_TRUE(Shown(other->disableMask));
    EXPECT_EQ(select->coinChange->text.find(std::to_string(SaveData::Coin()) + " → 0") != std::string::npos,
              true)
        << select->coinChange->text;
}

TEST_F(Shop, NotEvenTheCheapestItemLeavesTheSecondGuide) {
    SaveData::SetCoin(std::min(TableItemPrice(0, 0), TableItemPrice(0, 1)) - 1);
    Open();
    EXPECT_EQ(Guide(), 1);
    EXPECT_TRUE(Shown(select->shipItems[0]->disableMask));
    EXPECT_TRUE(Shown(select->shipItems[1]->disableMask));
}

TEST_F(Shop, StartingChargesTheChosenItemsOnceAndHandsThemToThePlay) {
    const int coins = TableItemPrice(0, 0) + TableItemPrice(0, 1) + 5;
    SaveData::SetCoin(coins);
    SaveData::ItemSelect(0, 0, true);
    SaveData::ItemSelect(0, 1, true);
    Open();
    select->OnStartButton();
    select->OnStartButton();
    EXPECT_EQ(SaveData::Coin(), 5);
    const auto& info = select->shipInfo[0];
    EXPECT_EQ(GameData::HeartItemCount, info.shipItemDatas[0].count);
    EXPECT_EQ(GameData::SuperBombItemCount, info.shipItemDatas[1].count);
    EXPECT_EQ(GameData::PlayerHeartCount(), info.heartCount);
    EXPECT_FLOAT_EQ(GameData::PlayerBombInterval(), info.bombInterval);
    EXPECT_EQ(Events("add_item_life"), 1);
    EXPECT_EQ(Events("add_item_attack"), 1);
    EXPECT_EQ(Events("tap_play_start"), 1);
}

// A store that lets another game on the folder win coins when this one writes its coins
// outside a transaction, between its read and its write: the moment a read-modify-write
// loses them. Inside a transaction the other game has to wait, and wins them after.
class OtherGameWins final : public engine::PreferenceStore {
public:
    OtherGameWins(std::unique_ptr<engine::PreferenceStore> inner,
                  std::unique_ptr<engine::PreferenceStore> other)
        : inner_(std::move(inner)), other_(std::move(other)) {}
    void Arm(int won) { won_ = won; }
    // Pays out a win that is still waiting, so the expected total is the same whether or not the
    // payment used a transaction.
    void Finish() { OtherWins(); }
    std::optional<int> FindInt(const std::string& key) const override { return inner_->FindInt(key); }
    std::optional<std::string> FindString(const std::string& key) const override {
        return inner_->FindString(key);
    }
    void SetInt(const std::string& key, int value) override {
        // The win lands after the caller has read Coin and before its new value is stored, so a
        // sum worked out from the old reading overwrites it.
        if (key == "Coin" && !together_) OtherWins();
        inner_->SetInt(key, value);
    }
    void SetString(const std::string& key, const std::string& value) override {
        inner_->SetString(key, value);
    }
    bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
    void DeleteKey(const std::string& key) override { inner_->DeleteKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    bool IsPersistent() const override { return true; }
    void WriteTogether(const std::function<void()>& writes) override {
        // While this is set the inner store has its transaction open, and a write through the
        // second connection on this same thread could not get through before the commit.
        together_ = true;
        inner_->WriteTogether(writes);
        together_ = false;
    }

private:
    void OtherWins() {
        // Emptied before writing, so one Arm pays out once however many writes follow.
        const int won = std::exchange(won_, 0);
        if (won > 0) other_->WriteTogether([&] { other_->SetInt("Coin", other_->GetInt("Coin", 0) + won); });
    }
    std::unique_ptr<engine::PreferenceStore> inner_, other_;
    int won_ = 0;
    bool together_ = false;
};

TEST_F(Shop, TheItemPaymentKeepsCoinsAnotherGameOnTheFolderWonMeanwhile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovira-payment-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto open = [&] {
        std::string error;
        bool damaged = false;
        auto store = engine::SqlitePreferenceStore::Open(dir / engine::Preferences::FileName, error, damaged);
        EXPECT_TRUE(store) << error;
        return store;
    };
    const int price = TableItemPrice(0, 0);
    {
        // The enclosing block closes this connection before the two competing ones are opened.
        auto seed = open();
        seed->SetInt("Coin", price + 100);
        seed->SetInt("Ship0", 1);
    }
    auto store = std::make_unique<OtherGameWins>(open(), open());
    // Preferences takes ownership on the next line, so this reference is the only way left to arm
    // the store. It must not be used once UseMemory has replaced it.
    OtherGameWins& other = *store;
    engine::Preferences::Use(std::move(store));
    SaveData::ItemSelect(0, 0, true);
    Open();
    // The title shows the coins; then the other game wins some before this one starts.
    other.Arm(20);
    select->OnStartButton();
    other.Finish();
    engine::Preferences::UseMemory();
    // price + 100, less price, plus the 20 won is 120. Losing the win would leave 100, losing the
    // payment price + 120.
    EXPECT_EQ(open()->GetInt("Coin", -1), 120) << "the payment or the other game's coins were lost";
    fs::remove_all(dir);
}

TEST_F(Shop, ASingleWonCoinIsCountedWithoutTheLoopThenTheMusicStarts) {
    SaveData::SetCoin(10);
    // The saved 10 already include the 1 just won, so the display starts at 10 - 1 = 9 and counts
    // up to 10.
    GameData::SetCoin(1);
    Open();
    EXPECT_TRUE(select->IsCoinCounting());
    EXPECT_EQ(select->coinText->text, "9");
    world.RunSeconds(2.1);
    EXPECT_FALSE(titleSound[2]->IsPlaying()) << "no loop for one coin";
    EXPECT_EQ(select->coinText->text, "10");
    EXPECT_TRUE(titleSound[3]->IsPlaying());
    EXPECT_FALSE(titleSound[0]->IsPlaying()) << "the music waits for the count";
    world.RunSeconds(1.1);
    EXPECT_FALSE(select->IsCoinCounting());
    EXPECT_TRUE(titleSound[0]->IsPlaying());
    EXPECT_EQ(GameData::Coin(), 0);
}

TEST_F(Shop, SkippingTheCountShowsTheTotalAtOnceAfterOneCoin) {
    SaveData::SetCoin(500);
    GameData::SetCoin(300);
    Open();
    // The saved 500 include the 300 won, so after the skip the total reads 500, not 800, and the
    // counter of won coins ends at 0.
    select->OnGetCoinActionSkip();
    world.RunSeconds(2.2);
    EXPECT_EQ(GameData::Coin(), 0);
    EXPECT_EQ(select->coinText->text, "500");
    EXPECT_EQ(select->getCoinText->text, "0");
}

struct Reminders : Shop {
    std::shared_ptr<tovira::services::FakeNotificationScheduler> desktop =
        std::make_shared<tovira::services::FakeNotificationScheduler>();
    void SetUp() override {
        // This override replaces the fixture's SetUp, so the reset of GameData has to be called
        // explicitly.
        Shop::SetUp();
        tovira::services::NotificationScheduler::Use(desktop);
        tovira::LocalPushNotification::disabledForRun = false;
    }
    void TearDown() override {
        tovira::services::NotificationScheduler::Use(nullptr);
        GameData::Language = engine::SystemLanguage::Unknown;
    }
    // A fresh title screen each time, as the screen manager makes one.
    void StartAPlay() {
        if (select) {
            engine::Destroy(select->Owner());
            // The step lets the destruction take effect, so that Open's search for a ShipSelect
            // finds the new one.
            world.Step();
        }
        Open();
        select->OnStartButton();
    }
};

TEST_F(Reminders, EachStartReplacesThemWithTwoCountedFromNowInThePlayersLanguage) {
    GameData::Language = engine::SystemLanguage::Japanese;
    StartAPlay();
    world.RunSeconds(1.0);
    StartAPlay();
    // Two starts leave two reminders, not four: each start clears the old ones first. Both delays
    // count from the latest start, one day (86,400 s) and two days (172,800 s).
    ASSERT_EQ(desktop->scheduled.size(), 2u);
    EXPECT_EQ(desktop->channelId, "channelId");
    EXPECT_EQ(desktop->scheduled[0].elapsedSeconds, 86400);
    EXPECT_EQ(desktop->scheduled[1].elapsedSeconds, 172800);
    EXPECT_EQ(desktop->scheduled[0].badgeCount, 1);
    EXPECT_EQ(desktop->scheduled[0].title, "Tovira");
    EXPECT_EQ(desktop->scheduled[0].message,
              tovira::LocalizeManager::GetLocalizeText("LocalPushNotification1"));
    EXPECT_NE(desktop->scheduled[0].message.find("\xE6\xB5\xB7"), std::string::npos)
        << "the Japanese text (海)";
    EXPECT_EQ(desktop->clears, 2);
}

TEST_F(Reminders, TurnedOffNothingIsScheduled) {
    SaveData::SetReminderEnable(false);
    StartAPlay();
    // Turned off means the scheduler is left alone: nothing is added, and nothing already there is
    // cleared either.
    EXPECT_TRUE(desktop->scheduled.empty());
    EXPECT_EQ(desktop->clears, 0);
}

TEST_F(Reminders, WithoutASchedulerTheyAreKeptInTheSaveAndTheLogSaysSo) {
    desktop->available = false;
    LogCapture lines{engine::LogType::Log};
    StartAPlay();
    StartAPlay();
    // The save holds a JSON array that the second start replaced instead of extending, hence two
    // entries.
    const auto kept = nlohmann::json::parse(SaveData::ReminderSchedule());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["badge"], 1);
    EXPECT_EQ(kept[1]["badge"], 2);
    EXPECT_GT(kept[1]["at"].get<long long>() - kept[0]["at"].get<long long>(), 86000);
    EXPECT_TRUE(desktop->scheduled.empty());
    // At most one, not exactly one, because an earlier test in the same process may already have
    // used up the single line.
    EXPECT_LE(
        std::count_if(lines.messages.begin(), lines.messages.end(),
                      [](const std::string& m) { return m.rfind("Reminders are unavailable", 0) == 0; }),
        1)
        << "said once a run";
}

// A store on disk that is killed, as by a power cut or `kill -9`, after a number of writes.
class KilledAfter final : public engine::PreferenceStore {
public:
    KilledAfter(std::unique_ptr<engine::PreferenceStore> inner, int writes)
        : inner_(std::move(inner)), left_(writes) {}
    std::optional<int> FindInt(const std::string& key) const override { return inner_->FindInt(key); }
    std::optional<std::string> FindString(const std::string& key) const override {
        return inner_->FindString(key);
    }
    void SetInt(const std::string& key, int value) override {
        inner_->SetInt(key, value);
        // Counted after the inner write, so a kill at n means that n writes were made, though
        // perhaps not yet committed.
        Count();
    }
    void SetString(const std::string& key, const std::string& value) override {
        inner_->SetString(key, value);
        Count();
    }
    bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
    void DeleteKey(const std::string& key) override { inner_->DeleteKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    bool IsPersistent() const override { return true; }
    // Writes made inside a transaction still come through SetInt and SetString above, so a kill
    // can fall between them, before the commit.
    void WriteTogether(const std::function<void()>& writes) override { inner_->WriteTogether(writes); }

private:
    void Count() {
        // SIGKILL cannot be caught, so no destructor, rollback or commit runs in the dying
        // process.
        if (--left_ == 0) ::raise(SIGKILL);
    }
    std::unique_ptr<engine::PreferenceStore> inner_;
    int left_;
};

TEST(ShipPurchase, AKillAtAnyWriteLeavesTheOldStateOrTheNewOneOnDisk) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovira-purchase-" + std::to_string(::getpid()));
    // The purchase writes three keys: a kill after each of them, and one after the commit.
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE("killed after write " + std::to_string(killAt));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / engine::Preferences::FileName;
        {
            // This connection is closed at the end of the block, before the child starts: an open
            // SQLite connection must not be carried across a fork.
            std::string error;
            bool damaged = false;
            auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
            ASSERT_TRUE(store) << error;
            store->SetInt("Coin", 1000);
            store->SetInt("Ship0", 1);
        }
        ASSERT_TRUE(tovira::testing::KilledBySignal([&] {
            std::string error;
            bool damaged = false;
            auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
            // _exit leaves the child without running the test program's exit handlers. Ending with
            // a code is not a death by signal, so the assertion outside fails.
            if (!store) ::_exit(3);
            engine::Preferences::Use(std::make_unique<KilledAfter>(std::move(store), killAt));
            ShipSelect::Purchase(1, 400);
        }));
        std::string error;
        bool damaged = false;
        auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
        ASSERT_TRUE(store) << error;
        const int coin = store->GetInt("Coin", -1);
        const int owned = store->GetInt("Ship1", 0);
        const int selected = store->GetInt("SelectShip", 0);
        // Kills 1 to 3 come before the commit, so reopening rolls the unfinished purchase back:
        // 1000 coins and no new ship. Kill 4 comes after it: 1000 - 400 = 600, with ship 1 owned
        // and selected.
        if (killAt <= 3) {
            EXPECT_EQ(coin, 1000);
            EXPECT_EQ(owned, 0);
            EXPECT_EQ(selected, 0);
        } else {
            EXPECT_EQ(coin, 600);
            EXPECT_EQ(owned, 1);
            EXPECT_EQ(selected, 1);
        }
    }
    fs::remove_all(dir);
}

// The item payment killed at each of its writes, and after them: the coins on disk are the
// ones before it or the ones after it, never a payment half made.
TEST_F(Shop, AKillAtAnyWriteOfTheItemPaymentLeavesItUnpaidOrPaidWhole) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovira-item-payment-" + std::to_string(::getpid()));
    const int price = TableItemPrice(0, 0);
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE("killed after write " + std::to_string(killAt));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / engine::Preferences::FileName;
        {
            std::string error;
            bool damaged = false;
            auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
            ASSERT_TRUE(store) << error;
            store->SetInt("Coin", price + 5);
            store->SetInt("Ship0", 1);
            store->SetInt(SaveData::ItemSelectKey(0, 0), 1);
        }
        ASSERT_TRUE(tovira::testing::KilledBySignal([&] {
            std::string error;
            bool damaged = false;
            auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
            if (!store) ::_exit(3);
            engine::Preferences::Use(std::make_unique<KilledAfter>(std::move(store), killAt));
            // The title is opened inside the child, so the parent's select stays null and each
            // round starts from a fixture that has opened nothing.
            Open();
            select->OnStartButton();
        }));
        std::string error;
        bool damaged = false;
        auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
        ASSERT_TRUE(store) << error;
        const int coin = store->GetInt("Coin", -1);
        // The ship's choice is written first, then the payment in its own transaction.
        EXPECT_EQ(coin, killAt <= 2 ? price + 5 : 5);
    }
    fs::remove_all(dir);
}

}  // namespace
