#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app/WindowPlacement.h"

namespace tovira {

/// The game's lasting data over the preference store. Every read goes to the store and every
/// write straight to it; nothing is kept here. The only place that knows the keys.
///
/// Every stored number has a range. A stored value outside it is damage of that value: it is
/// logged once and the nearest valid value is used. Sums stop at the top instead of wrapping.
class SaveData {
public:
    static constexpr int CoinMax = 999'999'999;
    static constexpr int ScoreMax = 999'999'999;
    static constexpr int BossMax = 999'999'999;
    static constexpr int ShipLevelMax = 99;

    /// A stored value out of its range is warned about once per key and run; a new run warns
    /// again.
    static void ForgetWarnings();

    static bool BgmEnable();
    static void SetBgmEnable(bool on);
    static bool SeEnable();
    static void SetSeEnable(bool on);
    static std::string UserName();
    static void SetUserName(const std::string& name);
    static int HiScore();
    static void SetHiScore(int value);
    static int HiBoss();
    static void SetHiBoss(int value);
    static int Coin();
    static void SetCoin(int value);
    /// Adds `count` coins (negative to spend) to the stored ones in one transaction, so that
    /// another game on the same folder loses none; the total stays within 0 … `CoinMax`.
    /// Returns the new total.
    static int AddCoin(int count);
    /// Raise the best score or boss count to `value` in one transaction. True when it was
    /// higher than the stored one.
    static bool RaiseHiScore(int value);
    static bool RaiseHiBoss(int value);
    /// Writes what was saved so far through to the store's main file: the end of a play, a
    /// purchase.
    static void Checkpoint();

    /// Ownership level of ship `id` (0 not owned, 1 owned). Ship 0 is always owned, and
    /// reading it makes that permanent.
    static int Ship(int id);
    static void Ship(int id, int level);
    /// The selected ship, 0 … `GameConst::UserShipMax` − 1; a stored value outside that
    /// reads as the first ship, which is always owned.
    static int SelectShip();
    static void SetSelectShip(int id);
    /// `Ship(0)` … `Ship(5)`.
    static std::vector<int> ShipList();
    /// Writes entries 0 … 5 to ships 0 … 5; a shorter list is refused with an error.
    static void SetShipList(const std::vector<int>& levels);

    static bool ItemSelect(int shipId, int itemId);
    static void ItemSelect(int shipId, int itemId, bool select);

    static std::string AppUpdateNotificationOffVersion();
    static void SetAppUpdateNotificationOffVersion(const std::string& version);
    static std::string RemoteConfigCurrentVersion();
    static void SetRemoteConfigCurrentVersion(const std::string& version);
    static std::string RemoteConfigStoreUrlAndroid();
    static void SetRemoteConfigStoreUrlAndroid(const std::string& url);
    static bool RemoteConfigRequireForceUpdate();
    static void SetRemoteConfigRequireForceUpdate(bool required);
    static std::string AppVersion();
    static void SetAppVersion(const std::string& version);
    static std::string DebugCurrentVersion();
    static void SetDebugCurrentVersion(const std::string& version);
    static bool DebugRequireForceUpdate();
    static void SetDebugRequireForceUpdate(bool required);

    /// Whether reminders are scheduled when a play starts (on until turned off).
    static bool ReminderEnable();
    static void SetReminderEnable(bool on);
    /// The reminders as the game would have scheduled them where no scheduler is available:
    /// a JSON array of {"title", "message", "badge", "at" (seconds since the epoch)}.
    static std::string ReminderSchedule();

    /// Whether the player asked for less motion: no hit flash, camera shake or pop-ups
    /// (off until turned on).
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    /// Whether the player has changed lanes once: the first plays show the controls until then.
    static bool ControlsLearned();
    static void SetControlsLearned(bool on);
    static void SetReminderSchedule(const std::string& json);

    /// The language the player chose in the settings, as its code ("ja", "zh_TW"); empty
    /// for the system's.
    static std::string Language();
    static void SetLanguage(const std::string& code);

    /// Where the window stood when the game last closed, if it was saved and every value is
    /// in range; a damaged one is logged and reads as none.
    static std::optional<engine::WindowPlacement> WindowPlacement();
    static void SetWindowPlacement(const engine::WindowPlacement& placement);

    /// Deletes every key of the store.
    static void ClearAll();

    static std::string ShipKey(int id) { return "Ship" + std::to_string(id); }
    static std::string ItemSelectKey(int shipId, int itemId) {
        return "ItemSelect" + std::to_string(shipId) + "-" + std::to_string(itemId);
    }
};

}  // namespace tovira
