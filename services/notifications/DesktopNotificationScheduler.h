#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/notifications/NotificationScheduler.h"

namespace tovira::services {

/// Reminders as timers of the user's systemd (`systemd-run --user --on-active=… notify-send …`),
/// one transient unit per badge number (`tovira-reminder-<n>`), so that scheduling again
/// replaces it. Available only with a user session: a session bus, `systemd-run`,
/// `systemctl` and `notify-send`. The commands run one after another on a worker thread,
/// without a shell: every text is one argument of its own.
class DesktopNotificationScheduler final : public NotificationScheduler {
public:
    /// Runs one command (argv[0] looked up on PATH) and returns its exit status.
    using Runner = std::function<int(const std::vector<std::string>& argv)>;
    static constexpr const char* UnitPrefix = "tovira-reminder-";
    static constexpr int MaxBadge = 9;
    /// Longer texts are cut: a notification shows a line or two.
    static constexpr std::size_t MaxTextLength = 256;

    /// The real desktop: available when it finds a user session and the three programs.
    DesktopNotificationScheduler();
    /// For tests: `runner` instead of starting programs, `available` as given.
    DesktopNotificationScheduler(Runner runner, bool available);
    ~DesktopNotificationScheduler() override;

    bool IsAvailable() const override { return available_; }
    void RegisterChannel(const std::string& id, const std::string& title,
                         const std::string& description) override;
    void AllClear() override;
    void AddSchedule(const std::string& title, const std::string& message, int badgeCount,
                     int elapsedSeconds) override;

    /// Waits until every queued command has run.
    void Flush();

    /// Starts `argv` with posix_spawnp and waits for it; -1 when it cannot start.
    static int Spawn(const std::vector<std::string>& argv);
    static bool HasUserSession();

private:
    void Queue(std::vector<std::string> argv);
    void Work();

    Runner runner_;
    bool available_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::vector<std::string>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace tovira::services
