#include "services/notifications/NotificationScheduler.h"

#include "services/core/Locator.h"
#include "services/notifications/FakeNotificationScheduler.h"

namespace tovira::services {

NotificationScheduler& NotificationScheduler::Instance() {
    return Locator<NotificationScheduler>::Get([] {
        auto none = std::make_shared<FakeNotificationScheduler>();
        none->available = false;
        return none;
    });
}

void NotificationScheduler::Use(std::shared_ptr<NotificationScheduler> scheduler) {
    Locator<NotificationScheduler>::Use(std::move(scheduler));
}

}  // namespace tovira::services
