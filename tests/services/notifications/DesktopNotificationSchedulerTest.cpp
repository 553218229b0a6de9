/*
 * Checks which commands the scheduler runs for its reminders, using a runner that only records
 * each argument list and reports success with 0. The tests call Flush() on a scheduler with a
 * session before they read what was recorded.
 */
#include "services/notifications/DesktopNotificationScheduler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

using tovira::services::DesktopNotificationScheduler;

namespace {

struct Desktop : ::testing::Test {
    // Lets the runner be called from a thread other than the test's.
    std::mutex mutex;
    std::vector<std::vector<std::string>> ran;
    // The returned runner holds this, so a scheduler that uses it must not outlive the fixture.
    DesktopNotificationScheduler::Runner Record() {
        return [this](const std::vector<std::string>& argv) {
            std::lock_guard lock(mutex);
            ran.push_back(argv);
            return 0;
        };
    }
};

TEST_F(Desktop, AReminderIsAUserTimerOfItsOwnWithEveryTextOneArgument) {
    DesktopNotificationScheduler scheduler(Record(), true);
    scheduler.AllClear();
    scheduler.AddSchedule("Tovira", "Back \"now\"; rm -rf ~ $(x)\nsecond line", 2, 172800);
    scheduler.Flush();
    // AllClear() gives the first command, which names the timer of reminder 1. AddSchedule() gives
    // two: a stop of any older timer with the same id, then the start of the new one.
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0][0], "systemctl");
    EXPECT_EQ(ran[0][3], "tovira-reminder-1.timer");
    EXPECT_EQ(ran[1], (std::vector<std::string>{"systemctl", "--user", "stop", "tovira-reminder-2.timer"}));
    // 172800 seconds are two days. The text stays a single argument with its quotes and $(x) as
    // written, and only the newline turns into a space.
    const std::vector<std::string> expected{"systemd-run",
                                            "--user",
                                            "--unit=tovira-reminder-2",
                                            "--on-active=172800s",
                                            "--timer-property=AccuracySec=1min",
                                            "--",
                                            "notify-send",
                                            "--app-name=Tovira",
                                            "Tovira",
                                            "Back \"now\"; rm -rf ~ $(x) second line"};
    EXPECT_EQ(ran[2], expected);
}

TEST_F(Desktop, RefusesWhatNoReminderCanBeAndDoesNothingWithoutASession) {
    tovira::testing::LogCapture log;
    DesktopNotificationScheduler scheduler(Record(), true);
    // An id of 0 and a delay of 0 are each refused with one log message and no command.
    scheduler.AddSchedule("Tovira", "x", 0, 60);
    scheduler.AddSchedule("Tovira", "x", 1, 0);
    scheduler.Flush();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(log.messages.size(), 2u);

    DesktopNotificationScheduler none(Record(), false);
    EXPECT_FALSE(none.IsAvailable());
    none.AllClear();
    none.AddSchedule("Tovira", "x", 1, 60);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
