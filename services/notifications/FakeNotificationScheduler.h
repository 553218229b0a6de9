/*
 * Records notification calls in public fields instead of acting on them. The list follows the
 * interface's rules, so it shows what would still be pending: AllClear empties it and a repeated
 * badge number replaces the earlier entry.
 */
#pragma once

#include <string>
#include <vector>

#include "services/notifications/NotificationScheduler.h"

namespace tovira::services {

/// Keeps what it is asked to schedule, for tests; never touches the desktop.
class FakeNotificationScheduler final : public NotificationScheduler {
public:
    struct Scheduled {
        std::string title, message;
        int badgeCount = 0;
        int elapsedSeconds = 0;
    };
    bool available = true;
    std::string channelId, channelTitle, channelDescription;
    std::vector<Scheduled> scheduled;
    int clears = 0;

    bool IsAvailable() const override { return available; }
    void RegisterChannel(const std::string& id, const std::string& title,
                         const std::string& description) override {
        channelId = id;
        channelTitle = title;
        channelDescription = description;
    }
    void AllClear() override {
        // Counted apart from the list, so a clear with nothing scheduled still shows.
        ++clears;
        scheduled.clear();
    }
    void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                     int elapsedSeconds) override {
        // Erasing first keeps at most one entry per badge; the replacement goes to the end of the
        // list, not to the old position.
        std::erase_if(scheduled, [&](const Scheduled& s) { return s.badgeCount == badgeCount; });
        scheduled.push_back({title, message, badgeCount, elapsedSeconds});
    }
};

}  // namespace tovira::services
