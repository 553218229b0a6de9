/*
 * Reads and writes the player's saved values as keys of the engine's preference store. No value is
 * cached here, so a getter asks the store at each call. Numbers with limits go through Ranged when
 * read, which bends a damaged entry into range in the answer without rewriting it; scores, coins
 * and ship levels are clamped when written as well. Raising a best and adding coins read and write
 * inside one transaction. The only state kept here is the set of keys already warned about.
 */
#include "game/core/SaveData.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/app/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConst.h"

namespace tovira {
namespace {

engine::PreferenceStore& Store() { return engine::Preferences::Store(); }

// The keys already warned about this run.
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

// A stored number within [lo, hi]; outside it the nearest end (or `outside`), with one warning
// per key.
int Ranged(const std::string& key, int lo, int hi, int fallback, std::optional<int> outside = std::nullopt) {
    // A missing key is normal, as on a first run, and gives the fallback without a warning.
    const auto stored = Store().FindInt(key);
    if (!stored) return fallback;
    if (*stored >= lo && *stored <= hi) return *stored;
    // With limits 0 and 5, a stored 9 gives 5, or `outside` when the caller passed one; a stored
    // -3 gives 0.
    const int nearest = outside ? *outside : *stored < lo ? lo : hi;
    // insert reports true only the first time a key goes in, which keeps a getter called every
    // frame from filling the log.
    if (Reported().insert(key).second)
        engine::Log::Warning("Saved \"" + key + "\" is " + std::to_string(*stored) + ", outside " +
                             std::to_string(lo) + " … " + std::to_string(hi) + "; " +
                             std::to_string(nearest) + " is used");
    return nearest;
}

// Takes a long long so that a sum can be formed at full width and cut to range before it is
// narrowed to int.
int Clamp(long long value, int lo, int hi) { return static_cast<int>(std::clamp<long long>(value, lo, hi)); }

// Raises a stored best to `value` under one transaction; true when it was raised.
bool Raise(const char* key, int value, int hi) {
    bool raised = false;
    Store().Transact([&] {
        const int target = Clamp(value, 0, hi);
        // The stored best is read inside the transaction, so nothing can change it between the
        // comparison and the write. An equal value does not count as a raise: 50 against a stored
        // 50 writes nothing.
        if (target <= Ranged(key, 0, hi, 0)) return;
        Store().SetInt(key, target);
        raised = true;
    });
    return raised;
}

// Music and effects store 1/2 so that a key never written reads as on.
bool GetSwitch(const char* key) { return Store().GetInt(key, 1) != 2; }
// Off has to be written as 2, since GetSwitch takes every other number, and a missing key, as on.
void SetSwitch(const char* key, bool on) { Store().SetInt(key, on ? 1 : 2); }
// Other flags store 1/0; anything but 0 reads as true.
bool GetFlag(const std::string& key, bool never) { return Store().FindInt(key).value_or(never ? 1 : 0) != 0; }
void SetFlag(const std::string& key, bool on) { Store().SetInt(key, on ? 1 : 0); }

}  // namespace

// After this the next out-of-range read of a key warns again.
void SaveData::ForgetWarnings() { Reported().clear(); }

bool SaveData::BgmEnable() { return GetSwitch("Bgm"); }
void SaveData::SetBgmEnable(bool on) { SetSwitch("Bgm", on); }
bool SaveData::SeEnable() { return GetSwitch("Se"); }
void SaveData::SetSeEnable(bool on) { SetSwitch("Se", on); }

// Kept in the 1/2 form like music and effects, so reminders are on until turned off.
bool SaveData::ReminderEnable() { return GetSwitch("Reminder"); }
void SaveData::SetReminderEnable(bool on) { SetSwitch("Reminder", on); }
bool SaveData::ReducedMotion() { return GetFlag("reducedMotion", false); }
void SaveData::SetReducedMotion(bool on) { SetFlag("reducedMotion", on); }
bool SaveData::ControlsLearned() { return GetFlag("controlsLearned", false); }
void SaveData::SetControlsLearned(bool on) { SetFlag("controlsLearned", on); }
std::string SaveData::Language() { return Store().GetString("Language", ""); }
void SaveData::SetLanguage(const std::string& code) { Store().SetString("Language", code); }

std::optional<engine::WindowPlacement> SaveData::WindowPlacement() {
    constexpr int Far = 1'000'000;
    constexpr int Largest = 32'768;
    const auto x = Store().FindInt("WindowX");
    const auto y = Store().FindInt("WindowY");
    const auto width = Store().FindInt("WindowWidth");
    const auto height = Store().FindInt("WindowHeight");
    // A placement needs all four numbers. The fullscreen flag may be missing and then reads as
    // false.
    if (!x || !y || !width || !height) return std::nullopt;
    // Ranged returns a good value unchanged, so any difference from the raw value marks damage: a
    // width of 40000 comes back as 32768 and the whole placement is dropped.
    engine::WindowPlacement p{Ranged("WindowX", -Far, Far, 0), Ranged("WindowY", -Far, Far, 0),
                              Ranged("WindowWidth", engine::SmallestWindowSide, Largest, 0),
                              Ranged("WindowHeight", engine::SmallestWindowSide, Largest, 0),
                              GetFlag("WindowFullscreen", false)};
    // A value out of range was damage: the window is fitted anew rather than set from it.
    if (p.x != *x || p.y != *y || p.width != *width || p.height != *height) return std::nullopt;
    return p;
}

void SaveData::SetWindowPlacement(const engine::WindowPlacement& p) {
    // One transaction, so a later start does not find the position of one window with the size of
    // another.
    Store().Transact([&] {
        Store().SetInt("WindowX", p.x);
        Store().SetInt("WindowY", p.y);
        Store().SetInt("WindowWidth", p.width);
        Store().SetInt("WindowHeight", p.height);
        SetFlag("WindowFullscreen", p.fullscreen);
    });
}

std::string SaveData::ReminderSchedule() { return Store().GetString("ReminderSchedule"); }
void SaveData::SetReminderSchedule(const std::string& json) { Store().SetString("ReminderSchedule", json); }

std::string SaveData::UserName() { return Store().GetString("UserName", ""); }
void SaveData::SetUserName(const std::string& name) { Store().SetString("UserName", name); }
int SaveData::HiScore() { return Ranged("HiScore", 0, ScoreMax, 0); }
void SaveData::SetHiScore(int value) { Store().SetInt("HiScore", Clamp(value, 0, ScoreMax)); }
int SaveData::HiBoss() { return Ranged("HiBoss", 0, BossMax, 0); }
void SaveData::SetHiBoss(int value) { Store().SetInt("HiBoss", Clamp(value, 0, BossMax)); }
int SaveData::Coin() { return Ranged("Coin", 0, CoinMax, 0); }
void SaveData::SetCoin(int value) { Store().SetInt("Coin", Clamp(value, 0, CoinMax)); }

int SaveData::AddCoin(int count) {
    // The sum is made as long long, as a large count could overflow an int. A negative count takes
    // coins away and stops at 0: 10 coins and a count of -30 leave 0.
    Store().Transact(
        [&] { Store().SetInt("Coin", Clamp(static_cast<long long>(Coin()) + count, 0, CoinMax)); });
    // What the store holds: a commit that failed (a full disk) rolled the credit back.
    return Coin();
}

bool SaveData::RaiseHiScore(int value) { return Raise("HiScore", value, ScoreMax); }
bool SaveData::RaiseHiBoss(int value) { return Raise("HiBoss", value, BossMax); }
void SaveData::Checkpoint() { Store().Checkpoint(); }

int SaveData::Ship(int id) {
    const int level = Ranged(ShipKey(id), 0, ShipLevelMax, 0);
    // The first ship is always owned. A level of 0 for it, whether missing or damaged, is stored
    // as 1 here, so this getter can write.
    if (level == 0 && id == 0) {
        Store().SetInt(ShipKey(0), 1);
        return 1;
    }
    return level;
}

void SaveData::Ship(int id, int level) { Store().SetInt(ShipKey(id), Clamp(level, 0, ShipLevelMax)); }
// The nearest ship may not be owned; the first one always is.
int SaveData::SelectShip() { return Ranged("SelectShip", 0, GameConst::UserShipMax - 1, 0, 0); }
// Stored as given; the range is applied on reading, where SelectShip answers 0 for an id outside 0
// to 5.
void SaveData::SetSelectShip(int id) { Store().SetInt("SelectShip", id); }

std::vector<int> SaveData::ShipList() {
    std::vector<int> list;
    // Goes through Ship, so reading the list also gives the first ship its level when it has none.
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
    // Entries past UserShipMax are ignored, and each level is clamped on its own by Ship.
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

// Getters fall back to their defaults after this, and the first ship is written again when its
// level is next read. The keys already warned about are kept; ForgetWarnings clears those.
void SaveData::ClearAll() { Store().DeleteAll(); }

}  // namespace tovira
