#include "game/online/LocalPushNotification.h"

namespace tovira {

void LocalPushNotification::UseScheduler(std::shared_ptr<services::NotificationScheduler> s) {
    scheduler = std::move(s);
}

void LocalPushNotification::RegisterChannel(const std::string& title, const std::string& description) {
    if (scheduler && enabled) scheduler->RegisterChannel(ChannelId, title, description);
}

void LocalPushNotification::AllClear() {
    if (scheduler && enabled) scheduler->AllClear();
}

void LocalPushNotification::AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                                        int elapsedTime) {
    if (scheduler && enabled) scheduler->AddSchedule(title, message, badgeCount, elapsedTime);
}

}  // namespace tovira
