#include "game/core/SaveData.h"

#include "engine/app/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConst.h"

namespace tovira {
namespace {

engine::PreferenceStore& Store() { return engine::Preferences::Store(); }

// Music and effects store 1/2 so that a key never written reads as on.
bool GetSwitch(const char* key) { return Store().GetInt(key, 1) != 2; }
void SetSwitch(const char* key, bool on) { Store().SetInt(key, on ? 1 : 2); }
// Other flags store 1/0; anything but 0 reads as true.
bool GetFlag(const std::string& key, bool never) { return Store().FindInt(key).value_or(never ? 1 : 0) != 0; }
void SetFlag(const std::string& key, bool on) { Store().SetInt(key, on ? 1 : 0); }

}  // namespace

bool SaveData::BgmEnable() { return GetSwitch("Bgm"); }
void SaveData::SetBgmEnable(bool on) { SetSwitch("Bgm", on); }
bool SaveData::SeEnable() { return GetSwitch("Se"); }
void SaveData::SetSeEnable(bool on) { SetSwitch("Se", on); }

bool SaveData::ReminderEnable() { return GetSwitch("Reminder"); }
void SaveData::SetReminderEnable(bool on) { SetSwitch("Reminder", on); }
std::string SaveData::ReminderSchedule() { return Store().GetString("ReminderSchedule"); }
void SaveData::SetReminderSchedule(const std::string& json) { Store().SetString("ReminderSchedule", json); }

std::string SaveData::UserName() { return Store().GetString("UserName", ""); }
void SaveData::SetUserName(const std::string& name) { Store().SetString("UserName", name); }
int SaveData::HiScore() { return Store().GetInt("HiScore", 0); }
void SaveData::SetHiScore(int value) { Store().SetInt("HiScore", value); }
int SaveData::HiBoss() { return Store().GetInt("HiBoss", 0); }
void SaveData::SetHiBoss(int value) { Store().SetInt("HiBoss", value); }
int SaveData::Coin() { return Store().GetInt("Coin", 0); }
void SaveData::SetCoin(int value) { Store().SetInt("Coin", value); }

int SaveData::Ship(int id) {
    const int level = Store().GetInt(ShipKey(id), 0);
    if (level == 0 && id == 0) {
        Store().SetInt(ShipKey(0), 1);
        return 1;
    }
    return level;
}

void SaveData::Ship(int id, int level) { Store().SetInt(ShipKey(id), level); }
int SaveData::SelectShip() { return Store().GetInt("SelectShip", 0); }
void SaveData::SetSelectShip(int id) { Store().SetInt("SelectShip", id); }

std::vector<int> SaveData::ShipList() {
    std::vector<int> list;
    for (int id = 0; id < GameConst::UserShipMax; ++id) list.push_back(Ship(id));
    return list;
}

void SaveData::SetShipList(const std::vector<int>& levels) {
    // A short list would write past its end; refuse it whole rather than save half of it.
    if (levels.size() < static_cast<std::size_t>(GameConst::UserShipMax)) {
        engine::Log::Error("SaveData.ShipList needs " + std::to_string(GameConst::UserShipMax) +
                           " entries, got " + std::to_string(levels.size()) + "; nothing was saved");
        return;
    }
    for (int id = 0; id < GameConst::UserShipMax; ++id) Ship(id, levels[static_cast<std::size_t>(id)]);
}

bool SaveData::ItemSelect(int shipId, int itemId) { return GetFlag(ItemSelectKey(shipId, itemId), false); }
void SaveData::ItemSelect(int shipId, int itemId, bool select) {
    SetFlag(ItemSelectKey(shipId, itemId), select);
}

std::string SaveData::AppUpdateNotificationOffVersion() {
    return Store().GetString("AppUpdateNotificationOffVersion");
}
void SaveData::SetAppUpdateNotificationOffVersion(const std::string& v) {
    Store().SetString("AppUpdateNotificationOffVersion", v);
}
std::string SaveData::RemoteConfigCurrentVersion() { return Store().GetString("RemoteConfigCurrentVersion"); }
void SaveData::SetRemoteConfigCurrentVersion(const std::string& v) {
    Store().SetString("RemoteConfigCurrentVersion", v);
}
std::string SaveData::RemoteConfigStoreUrlAndroid() {
    return Store().GetString("RemoteConfigStoreUrlAndroid");
}
void SaveData::SetRemoteConfigStoreUrlAndroid(const std::string& v) {
    Store().SetString("RemoteConfigStoreUrlAndroid", v);
}
bool SaveData::RemoteConfigRequireForceUpdate() { return GetFlag("RemoteConfigRequireForceUpdate", false); }
void SaveData::SetRemoteConfigRequireForceUpdate(bool v) { SetFlag("RemoteConfigRequireForceUpdate", v); }
std::string SaveData::AppVersion() { return Store().GetString("AppVersion"); }
void SaveData::SetAppVersion(const std::string& v) { Store().SetString("AppVersion", v); }
std::string SaveData::DebugCurrentVersion() { return Store().GetString("DebugCurrentVersion"); }
void SaveData::SetDebugCurrentVersion(const std::string& v) { Store().SetString("DebugCurrentVersion", v); }
bool SaveData::DebugRequireForceUpdate() { return GetFlag("DebugRequireForceUpdate", false); }
void SaveData::SetDebugRequireForceUpdate(bool v) { SetFlag("DebugRequireForceUpdate", v); }

void SaveData::ClearAll() { Store().DeleteAll(); }

}  // namespace tovira
