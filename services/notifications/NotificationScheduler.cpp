#include "services/notifications/NotificationScheduler.h"

#include "services/notifications/FakeNotificationScheduler.h"

namespace tovira::services {
namespace {

// Use may replace the object, so a reference from Instance should not be kept across it.
std::shared_ptr<NotificationScheduler>& Current() {
    static std::shared_ptr<NotificationScheduler> current;
    return current;
}

}  // namespace

NotificationScheduler& NotificationScheduler::Instance() {
    if (!Current()) {
        auto none = std::make_shared<FakeNotificationScheduler>();
        none->available = false;
        Current() = none;
    }
    return *Current();
}

void NotificationScheduler::Use(std::shared_ptr<NotificationScheduler> scheduler) {
    Current() = std::move(scheduler);
}

}  // namespace tovira::services
