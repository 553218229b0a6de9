#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include "engine/storage/PreferenceStore.h"

using engine::Preferences;
using tovira::SaveData;

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::UseMemory(); }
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
}

TEST_F(SaveDataTest, SwitchesStoreOneAndTwoAndReadEverythingButTwoAsOn) {
    struct Case {
        int stored;
        bool reads;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.stored);
        store().SetInt("Bgm", c.stored);
        store().SetInt("Se", c.stored);
        EXPECT_EQ(SaveData::BgmEnable(), c.reads);
        EXPECT_EQ(SaveData::SeEnable(), c.reads);
    }
    SaveData::SetBgmEnable(false);
    EXPECT_EQ(store().GetInt("Bgm"), 2);
    SaveData::SetSeEnable(true);
    EXPECT_EQ(store().GetInt("Se"), 1);
}

TEST_F(SaveDataTest, FlagsStoreOneAndZeroAndReadEverythingButZeroAsTrue) {
    SaveData::ItemSelect(3, 0, true);
    EXPECT_EQ(store().GetInt("ItemSelect3-0", -1), 1);
    SaveData::ItemSelect(3, 0, false);
    EXPECT_EQ(store().GetInt("ItemSelect3-0", -1), 0);
    store().SetInt("ItemSelect2-1", 7);
    EXPECT_TRUE(SaveData::ItemSelect(2, 1));
    SaveData::SetRemoteConfigRequireForceUpdate(true);
    EXPECT_EQ(store().GetInt("RemoteConfigRequireForceUpdate"), 1);
    store().SetInt("DebugRequireForceUpdate", 2);
    EXPECT_TRUE(SaveData::DebugRequireForceUpdate());
}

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
    EXPECT_FALSE(store().HasKey("Ship0"));
    EXPECT_EQ(SaveData::Ship(0), 1);
    EXPECT_EQ(store().GetInt("Ship0"), 1);
    SaveData::SetCoin(10);
    SaveData::ClearAll();
    EXPECT_FALSE(store().HasKey("Ship0"));
    EXPECT_EQ(SaveData::Coin(), 0);
    EXPECT_EQ(SaveData::Ship(0), 1);
}

TEST_F(SaveDataTest, ShipListWritesSixShipsInOrderAndRefusesAShortList) {
    SaveData::SetShipList({1, 1, 0, 1, 0, 1});
    EXPECT_EQ(SaveData::ShipList(), (std::vector<int>{1, 1, 0, 1, 0, 1}));
    SaveData::SetShipList({0, 0});
    EXPECT_EQ(SaveData::ShipList(), (std::vector<int>{1, 1, 0, 1, 0, 1}));
}
