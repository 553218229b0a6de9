/*
 * Schedules desktop reminders as systemd user timers that run `notify-send`, so they can fire
 * without this process. `AddSchedule` and `AllClear` build argument lists and queue them; one
 * worker thread runs them in order, so callers don't wait for the tools. That order matters, since
 * an old timer must be stopped before its name is used again. `mutex_` guards the queue and the
 * `busy_` and `stopping_` flags. Without a user session or the tools, no thread starts and
 * commands are dropped.
 */
#include "services/notifications/DesktopNotificationScheduler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/Log.h"

extern char** environ;

namespace tovira::services {
namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    std::size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) `end` is 8 and then 13, and `start` 14 ends the loop.
    // The `<=` also lets an empty last entry be tried, which means the current directory.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Control characters would end up in the desktop's notification as they are: spaces instead.
std::string Clean(const std::string& text) {
    std::string out = text.substr(0, DesktopNotificationScheduler::MaxTextLength);
    // The cast matters where `char` is signed: UTF-8 bytes from 0x80 up would be negative and turn
    // into spaces.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

}  // namespace

bool DesktopNotificationScheduler::HasUserSession() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // Without the variable, a `bus` entry in an absolute runtime directory counts as a session.
    // The `error_code` form reports false instead of throwing when the path can't be examined.
    return runtime && *runtime == '/' && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Runs one command to its end and returns its exit code, or -1 when it could not start or was
// ended by a signal. `argv` must not be empty, as its first entry names the program.
int DesktopNotificationScheduler::Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers lead into `argv`, which outlives the spawn call. The list must end with a null
    // pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Quiet: what the tools print is not the player's business.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No shell is involved, so titles and messages need no quoting. The child gets this process's
    // environment, where the tools find the user's session.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DesktopNotificationScheduler::DesktopNotificationScheduler()
    : DesktopNotificationScheduler(
          &DesktopNotificationScheduler::Spawn,
          HasUserSession() && OnPath("systemd-run") && OnPath("systemctl") && OnPath("notify-send")) {}

DesktopNotificationScheduler::DesktopNotificationScheduler(Runner runner, bool available)
    : runner_(std::move(runner)), available_(available) {
    // Started in the body, when the members that `Work` uses are already constructed.
    if (available_) worker_ = std::thread([this] { Work(); });
}

DesktopNotificationScheduler::~DesktopNotificationScheduler() {
    {
        // Set under the lock, so the worker can't miss the wake-up between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits until the queued commands have run, so destruction takes as long as they do.
    if (worker_.joinable()) worker_.join();
}

void DesktopNotificationScheduler::Queue(std::vector<std::string> argv) {
    if (!available_) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(argv));
    }
    wake_.notify_all();
}

void DesktopNotificationScheduler::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // What is queued still runs when the game ends: the reminders of the last start count.
        if (queue_.empty()) return;
        std::vector<std::string> argv = std::move(queue_.front());
        queue_.pop_front();
        // The queue may already be empty while the command still runs; `busy_` keeps `Flush` from
        // returning too early.
        busy_ = true;
        lock.unlock();
        const int status = runner_(argv);
        // A failed stop stays quiet, since it is the usual result when no such timer exists.
        // `argv[2]` is the `--unit=` argument, so its place in `AddSchedule` must not change.
        if (status != 0 && argv.front() == "systemd-run")
            engine::Log::Warning("Reminders: systemd-run --user could not schedule " + argv[2] + " (status " +
                                 std::to_string(status) + ")");
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void DesktopNotificationScheduler::Flush() {
    std::unique_lock lock(mutex_);
    // Returns at once when scheduling is unavailable, as nothing is ever queued then.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void DesktopNotificationScheduler::RegisterChannel(const std::string&, const std::string&,
                                                   const std::string&) {
    // The desktop has no channels: every notification goes to the user's notification server.
}

void DesktopNotificationScheduler::AllClear() {
    std::vector<std::string> argv{"systemctl", "--user", "stop"};
    // One command names every timer that `AddSchedule` can create, whether or not it exists.
    for (int badge = 1; badge <= MaxBadge; ++badge)
        argv.push_back(UnitPrefix + std::to_string(badge) + ".timer");
    Queue(std::move(argv));
}

void DesktopNotificationScheduler::AddSchedule(const std::string& title, const std::string& message,
                                               int badgeCount, int elapsedSeconds) {
    // A badge above `MaxBadge` would get a timer that `AllClear` does not stop.
    if (badgeCount < 1 || badgeCount > MaxBadge || elapsedSeconds < 1) {
        engine::Log::Error("Reminders: badge " + std::to_string(badgeCount) + " in " +
                           std::to_string(elapsedSeconds) + " s is outside 1…" + std::to_string(MaxBadge) +
                           " and 1 s or more; not scheduled");
        return;
    }
    // The name depends on the badge alone, so scheduling a badge again replaces its earlier
    // reminder.
    const std::string unit = UnitPrefix + std::to_string(badgeCount);
    // A unit of the same name left from before would refuse the new one.
    Queue({"systemctl", "--user", "stop", unit + ".timer"});
    // For 3600 seconds the timer is given `--on-active=3600s` and, with the accuracy of one
    // minute, may fire up to a minute later. What follows `--` is the command the timer runs.
    Queue({"systemd-run", "--user", "--unit=" + unit, "--on-active=" + std::to_string(elapsedSeconds) + "s",
           "--timer-property=AccuracySec=1min", "--", "notify-send", "--app-name=Tovira", Clean(title),
           Clean(message)});
}

}  // namespace tovira::services
