#pragma once

#include <string>

namespace tovira::services {

/// The local notification scheduler: notifications shown by the desktop (or the device) at a
/// later time, even when the game no longer runs. Calls return at once; the scheduling
/// itself may finish later.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    /// Registers the one channel the notifications go to.
    virtual void RegisterChannel(const std::string& id, const std::string& title,
                                 const std::string& description) = 0;
    /// Cancels every scheduled notification of the game.
    virtual void AllClear() = 0;
    /// One notification `elapsedSeconds` from now.
    virtual void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                             int elapsedSeconds) = 0;
};

}  // namespace tovira::services
