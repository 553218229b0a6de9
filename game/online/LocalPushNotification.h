#pragma once

#include <string>

namespace tovira {

/// The game's reminders, over the scheduler that app/ chooses
/// (`services::NotificationScheduler::Instance()`): one channel, cancelling them all, and
/// scheduling one after a delay. Nothing is scheduled while reminders are off (the saved
/// switch, or `disabledForRun`). Where no scheduler is available the reminders are kept in
/// the saved data instead, and the log says so once.
class LocalPushNotification {
public:
    static constexpr const char* ChannelId = "channelId";

    /// Off for this run only (`--no-reminders`).
    static inline bool disabledForRun = false;
    static bool IsEnabled();
    /// A new run: reminders on unless `off`, and the missing scheduler told about again.
    static void ResetForRun(bool off) {
        disabledForRun = off;
        toldUnavailable = false;
    }

    static void RegisterChannel(const std::string& title, const std::string& description);
    static void AllClear();
    static void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                            int elapsedTime);

private:
    static void NoteUnavailable();
    static inline bool toldUnavailable = false;
};

}  // namespace tovira
