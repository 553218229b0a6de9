/*
 * Hands the game one scheduler, reached through the Locator, and supplies a null one for a run
 * that was given none. The null one schedules nothing and passes each call to its notice.
 */
#include "services/notifications/NotificationScheduler.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Not available: nothing reaches the desktop.
class NullNotificationScheduler final : public NotificationScheduler {
public:
    bool IsAvailable() const override {
        // The question itself counts as use, so a caller that asks first and then schedules
        // nothing still sets off the notice.
        notice_.Tell();
        return false;
    }
    void RegisterChannel(const std::string&, const std::string&, const std::string&) override {
        notice_.Tell();
    }
    void AllClear() override { notice_.Tell(); }
    void AddSchedule(const std::string&, const std::string&, int, int) override { notice_.Tell(); }

private:
    NullServiceNotice notice_{"NotificationScheduler"};
};

}  // namespace

NotificationScheduler& NotificationScheduler::Instance() {
    return Locator<NotificationScheduler>::Get([] { return std::make_shared<NullNotificationScheduler>(); });
}

void NotificationScheduler::Use(std::shared_ptr<NotificationScheduler> scheduler) {
    Locator<NotificationScheduler>::Use(std::move(scheduler));
}

}  // namespace tovira::services
