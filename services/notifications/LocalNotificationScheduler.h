#pragma once

#include "services/notifications/NotificationScheduler.h"

namespace tovira::services {

/// The scheduler of a run that shows nothing on the desktop (headless, screenshots, tests): not
/// available, so the game keeps its reminders in the save.
class LocalNotificationScheduler final : public NotificationScheduler {
public:
    bool IsAvailable() const override { return false; }
    void RegisterChannel(const std::string&, const std::string&, const std::string&) override {}
    void AllClear() override {}
    void AddSchedule(const std::string&, const std::string&, int, int) override {}
};

}  // namespace tovira::services
