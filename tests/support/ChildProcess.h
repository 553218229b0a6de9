#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tovira::testing {

/// Runs `body` in a forked copy of the test and returns its result (its exit code), or -1 when
/// it died. For what must not touch the test itself: a file-size limit, another user, a second
/// program on the same files.
inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

inline int WaitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunChild(const std::function<int()>& body) { return WaitChild(StartChild(body)); }

/// Runs `body` in a forked copy of the test and kills that copy with SIGKILL once `body`
/// returns, as a crash or a pulled plug would (a write inside `body` may kill it sooner). A
/// copy that exits instead fails, its exit code saying why (`body` may `_exit` on a refusal).
inline ::testing::AssertionResult KilledBySignal(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork failed";
    if (pid == 0) {
        body();
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return ::testing::AssertionFailure() << "the child was lost";
    if (WIFSIGNALED(status)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child exited with " << WEXITSTATUS(status) << " instead";
}

/// In a child: becomes a user who owns nothing of the test's files, when the test runs as
/// root, since root may write anything whatever its permissions say. False when it cannot.
inline bool BecomeOtherUser() {
    if (::geteuid() != 0) return true;
    constexpr uid_t Nobody = 65534;
    return ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

}  // namespace tovira::testing
