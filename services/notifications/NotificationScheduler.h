#pragma once

#include <memory>
#include <string>

namespace tovira::services {

/// The local notification scheduler: notifications shown by the desktop at a later time, even
/// when the game no longer runs. Calls return at once; the scheduling itself may finish later.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    /// Whether notifications can be scheduled here at all.
    virtual bool IsAvailable() const = 0;
    /// Registers the one channel the notifications go to.
    virtual void RegisterChannel(const std::string& id, const std::string& title,
                                 const std::string& description) = 0;
    /// Cancels every scheduled notification of the game.
    virtual void AllClear() = 0;
    /// One notification `elapsedSeconds` from now; `badgeCount` tells the game's
    /// notifications apart (a second one with the same number replaces the first).
    virtual void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                             int elapsedSeconds) = 0;

    /// The scheduler the game uses: the one given to `Use`, else a null one, not
    /// available, that logs once that nothing was wired.
    static NotificationScheduler& Instance();
    static void Use(std::shared_ptr<NotificationScheduler> scheduler);
};

}  // namespace tovira::services
