/*
 * Hands reminder requests to the platform scheduler or, when that reports itself unavailable,
 * stores them as a JSON array in the saved data. Cancelling and scheduling check the switch first
 * and then choose one of the two places, so a request does not land in both.
 */
#include "game/online/LocalPushNotification.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "game/core/SaveData.h"
#include "services/notifications/NotificationScheduler.h"

namespace tovira {
namespace {

services::NotificationScheduler& Scheduler() { return services::NotificationScheduler::Instance(); }

}  // namespace

bool LocalPushNotification::IsEnabled() { return !disabledForRun && SaveData::ReminderEnable(); }

void LocalPushNotification::NoteUnavailable() {
    if (toldUnavailable) return;
    toldUnavailable = true;
    // Every headless run comes here: a line for --verbose and the console, not a warning.
    engine::Log::Info(
        "Reminders are unavailable here (they need a user session with systemd-run, systemctl and "
        "notify-send); "
        "they are kept in the saved data instead");
}

void LocalPushNotification::RegisterChannel(const std::string& title, const std::string& description) {
    if (!IsEnabled() || !Scheduler().IsAvailable()) return;
    Scheduler().RegisterChannel(ChannelId, title, description);
}

// With reminders off this returns before clearing, so entries already scheduled or stored remain;
// clear first, then switch off.
void LocalPushNotification::AllClear() {
    if (!IsEnabled()) return;
    if (!Scheduler().IsAvailable()) {
        SaveData::SetReminderSchedule("[]");
        return;
    }
    Scheduler().AllClear();
}

void LocalPushNotification::AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                                        int elapsedTime) {
    if (!IsEnabled()) return;
    if (Scheduler().IsAvailable()) {
        Scheduler().AddSchedule(title, message, badgeCount, elapsedTime);
        return;
    }
    NoteUnavailable();
    nlohmann::json list = nlohmann::json::array();
    try {
        list = nlohmann::json::parse(SaveData::ReminderSchedule());
    } catch (const nlohmann::json::exception&) {
    }
    // Text that fails to parse leaves the empty array from above, and valid JSON of another kind
    // is replaced here, so the loop below has an array to walk.
    if (!list.is_array()) list = nlohmann::json::array();
    nlohmann::json kept = nlohmann::json::array();
    // The badge number is the entry's key: a new reminder with badge 2 replaces the stored one
    // with badge 2. An entry lacking the field counts as badge 0.
    for (const auto& r : list)
        if (r.is_object() && r.value("badge", 0) != badgeCount) kept.push_back(r);
    kept.push_back({{"title", title},
                    {"message", message},
                    {"badge", badgeCount},
                    {"at", static_cast<long long>(std::time(nullptr)) + elapsedTime}});
    SaveData::SetReminderSchedule(kept.dump());
}

}  // namespace tovira
