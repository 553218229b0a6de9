/*
 * Checks a submitted play record by replaying it in a separate game process and taking the score
 * and boss count from that run. The version named on the record's second line selects the program.
 * The record is written to a scratch folder, the program runs on it as a child under resource and
 * time limits, and its exit status, error text and JSON output become the verdict. Trouble with
 * the record or its replay comes back as a refusal with a reason, while a failure to set up the
 * folder, file, pipes or child is thrown. Reading the header is a separate, cheap parse that
 * starts no process.
 */
#include "server/PlayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovira::server {
namespace {

// A folder of its own for one replay (the record, and the saved data a game run makes).
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp rewrites the X's in place, so the template must be a writable string. On failure
        // the path stays empty, which the caller has to check.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tovira-verify-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Run {
    std::string out, err;
    // The raw status from waitpid, to be read with WIFEXITED, WIFSIGNALED and their kin, not
    // compared with an exit code.
    int status = 0;
    bool timedOut = false;
    bool tooMuchOutput = false;
};

// Runs `argv` with the limits, reading its output until it ends, is past its wall time or has
// written too much; the child and anything it started are killed then.
Run RunLimited(const std::vector<std::string>& args, const PlayVerifier::Limits& limits) {
    Run run;
    int out[2], err[2];
    // Close-on-exec keeps these ends out of programs that other threads start meanwhile; a stray
    // write end would hold back the end of file awaited below. The dup2 copies in the child lose
    // the flag, so its output survives execv.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the verifier");
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("no pipe for the verifier");
    }
    // Built before the fork, because allocating in the child could deadlock on a lock another
    // thread held. The pointers borrow from `args`, which must outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Whole seconds are all the limit takes, so 2.5 becomes 3.
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(limits.cpuSeconds));
    const rlim_t memory = static_cast<rlim_t>(limits.memoryBytes);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls safe between fork and exec from here.
        ::setpgid(0, 0);
        // At the soft limit the kernel sends SIGXCPU; a process that survives it gets SIGKILL one
        // second later.
        const rlimit cpuLimit{cpu, cpu + 1};
        const rlimit memoryLimit{memory, memory};
        const rlimit noCore{0, 0};
        const rlimit files{64, 64};
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        ::setrlimit(RLIMIT_AS, &memoryLimit);
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The game reads end of file at once instead of sharing the server's standard input.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("the verifier could not be started");
    }
    // A steady clock, so setting the system time neither shortens nor extends the run.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(limits.wallSeconds));
    // Same order as `sinks`: index 0 is standard output, 1 standard error. Both are polled
    // together, as a child blocked on one full pipe would never finish the other.
    std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up is read too, since data may still be waiting in the pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, and the final closing loop does as well.
                fds[i].fd = -1;
                --open;
                continue;
            }
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
            // The limit holds for each stream separately and is checked after appending, so a
            // stream may end up to one buffer over it. With a limit of 10000, full reads stop at
            // 12288.
            if (sinks[i]->size() > limits.outputBytes) run.tooMuchOutput = true;
        }
        if (run.tooMuchOutput) break;
    }
    // The negative pid addresses the process group the child made with setpgid, which takes in its
    // own children.
    if (run.timedOut || run.tooMuchOutput) ::kill(-pid, SIGKILL);
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // Reaps the child so that no zombie stays behind; a signal only interrupts the wait, so it is
    // repeated.
    while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

// The last line the game wrote to standard error: its reason for refusing the record.
std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    const auto at = t.rfind('\n');
    // For "loading\ntovira: bad seed\n" the result is "bad seed".
    std::string line = at == std::string::npos ? t : t.substr(at + 1);
    if (line.starts_with("tovira: ")) line = line.substr(8);
    if (line.size() > 300) line = line.substr(0, 300);
    return line;
}

}  // namespace

PlayVerifier::PlayVerifier(std::map<std::string, std::string> programs, Limits limits)
    : programs_(std::move(programs)), limits_(limits) {}

// Looks at the first two lines only, and both must end in a newline. "tovira-play 1\ngame 1.4\n"
// gives "1.4". The 40-character cap includes "game ", leaving 35 for the version.
std::optional<std::string> PlayVerifier::RecordVersion(std::string_view record) {
    const auto first = record.find('\n');
    if (first == std::string_view::npos || record.substr(0, first) != "tovira-play 1") return std::nullopt;
    const auto second = record.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view line = record.substr(first + 1, second - first - 1);
    if (!line.starts_with("game ") || line.size() > 40) return std::nullopt;
    return std::string(line.substr(5));
}

// The values are what the record claims; nothing here replays it. The tables, ship and start lines
// are checked for their presence and length only.
std::optional<PlayVerifier::Header> PlayVerifier::ReadHeader(std::string_view record) {
    auto version = RecordVersion(record);
    if (!version) return std::nullopt;
    Header header{*version, 0, 0, 0};
    // The lines up to the length, each "key value...": magic, game, tables, seed, ship, start, ticks.
    std::size_t at = 0;
    for (int line = 0; line < 7; ++line) {
        const auto end = record.find('\n', at);
        if (end == std::string_view::npos || end - at > 200) return std::nullopt;
        const std::string_view text = record.substr(at, end - at);
        at = end + 1;
        auto number = [](std::string_view digits, int64_t& value) {
            // Twelve digits at most, so the sum cannot overflow 64 bits. Signs and spaces are
            // refused.
            if (digits.empty() || digits.size() > 12) return false;
            value = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') return false;
                value = value * 10 + (c - '0');
            }
            return true;
        };
        if (line == 3) {
            if (!text.starts_with("seed ")) return std::nullopt;
            const std::string_view rest = text.substr(5);
            const auto space = rest.find(' ');
            if (space == std::string_view::npos || !number(rest.substr(0, space), header.courseSeed))
                return std::nullopt;
            // A play of the clock's numbers may carry any 64-bit seed: too long to be a ticket's.
            const std::string_view random = rest.substr(space + 1);
            // 13 to 20 digits are taken as -1, a value `number` can never produce: "seed 42
            // 18446744073709551615" gives course seed 42 and random seed -1.
            if (random.size() > 12 && random.size() <= 20 &&
                random.find_first_not_of("0123456789") == std::string_view::npos)
                header.randomSeed = -1;
            else if (!number(random, header.randomSeed))
                return std::nullopt;
        } else if (line == 6) {
            if (!text.starts_with("ticks ") || !number(text.substr(6), header.ticks)) return std::nullopt;
        }
    }
    return header;
}

std::string PlayVerifier::Accepted() const {
    std::string out;
    for (const auto& [version, program] : programs_) out += (out.empty() ? "" : ", ") + version;
    return out;
}

PlayVerifier::Verdict PlayVerifier::Verify(std::string_view record) const {
    Verdict v;
    const std::optional<std::string> version = RecordVersion(record);
    if (!version) {
        v.refusal = Refusal::Unparsable;
        v.reason = "the record does not parse: it is not a play record of a version this server knows";
        return v;
    }
    const auto program = programs_.find(*version);
    if (program == programs_.end()) {
        v.refusal = Refusal::Version;
        v.reason = "the record is of game version " + *version + "; this server verifies " + Accepted();
        return v;
    }
    // Lives until this function returns, after the child has been reaped, so the folder outlasts
    // the replay on every path.
    ScratchDir scratch;
    if (scratch.Path().empty()) throw std::runtime_error("no scratch folder for the verifier");
    const std::filesystem::path file = scratch.Path() / "play.tovira";
    {
        // The inner scope closes the stream, flushing the record to disk before the game opens it.
        std::ofstream f(file, std::ios::binary);
        f.write(record.data(), static_cast<std::streamsize>(record.size()));
        if (!f) throw std::runtime_error("the record could not be written for the verifier");
    }
    const Run run = RunLimited({program->second, "--headless", "--replay", file.string(), "--data-dir",
                                (scratch.Path() / "data").string(), "--summary-json", "/dev/stdout"},
                               limits_);
    // Stands for every return below unless one sets something narrower.
    v.refusal = Refusal::Rejected;
    // Must come before the signal check: RunLimited ends an overdue run with SIGKILL, which would
    // otherwise be reported as used-up processor time.
    if (run.timedOut) {
        v.reason =
            "the replay did not end within " + std::to_string(static_cast<int>(limits_.wallSeconds)) + " s";
        return v;
    }
    if (run.tooMuchOutput) {
        v.reason = "the replay wrote more than its output limit";
        return v;
    }
    if (WIFSIGNALED(run.status)) {
        const int sig = WTERMSIG(run.status);
        v.reason = sig == SIGXCPU || sig == SIGKILL
                       ? "the replay took more than its " +
                             std::to_string(static_cast<int>(limits_.cpuSeconds)) + " s of processor time"
                       : "the replay failed within its limits (signal " + std::to_string(sig) + ")";
        return v;
    }
    const int code = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    if (code != 0) {
        std::string why = LastLine(run.err);
        // The scratch folder's name means nothing to the player.
        if (why.starts_with(file.string() + ": ")) why = why.substr(file.string().size() + 2);
        // Silent failures land here too, such as exit 127 when execv could not start the program.
        v.reason = why.empty() ? "the replay failed (exit " + std::to_string(code) + ")" : why;
        // The game refuses a record it cannot play with 2, saying why on its last line.
        if (code == 2 && !why.empty())
            v.refusal = why.find("other designer tables") != std::string::npos ? Refusal::Tables
                                                                               : Refusal::Unparsable;
        return v;
    }
    // With exceptions off, bad JSON yields a discarded value, which is not an object. The summary
    // shares standard output with whatever else the game prints, so any other text there fails the
    // parse.
    const nlohmann::json summary = nlohmann::json::parse(run.out, nullptr, false);
    // Presence and type are tested before each value is read, and the range is checked in 64 bits
    // so the narrowing to int below loses nothing.
    if (!summary.is_object() || !summary.contains("score") || !summary["score"].is_number_integer() ||
        !summary.contains("bosses") || !summary["bosses"].is_number_integer() ||
        summary["score"].get<int64_t>() < 0 || summary["score"].get<int64_t>() > 2147483647 ||
        summary["bosses"].get<int64_t>() < 0 || summary["bosses"].get<int64_t>() > 2147483647) {
        v.reason = "the replay gave no summary";
        return v;
    }
    v.verified = true;
    v.refusal = Refusal::None;
    v.score = summary["score"].get<int>();
    v.boss = summary["bosses"].get<int>();
    return v;
}

}  // namespace tovira::server
