#pragma once

#include <memory>
#include <string>

#include "services/notifications/NotificationScheduler.h"

namespace tovira {

/// The game's reminders, over the local notification scheduler that app/ chooses: one
/// channel, cancelling them all, and scheduling one after a delay. Without a scheduler, or
/// with reminders turned off (`enabled`), nothing is scheduled.
class LocalPushNotification {
public:
    static constexpr const char* ChannelId = "channelId";

    static void UseScheduler(std::shared_ptr<services::NotificationScheduler> scheduler);
    static services::NotificationScheduler* Scheduler() { return scheduler.get(); }
    /// The player's setting (the debug screen's switch, or `--no-reminders`).
    static inline bool enabled = true;

    static void RegisterChannel(const std::string& title, const std::string& description);
    static void AllClear();
    static void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                            int elapsedTime);

private:
    static inline std::shared_ptr<services::NotificationScheduler> scheduler;
};

}  // namespace tovira
