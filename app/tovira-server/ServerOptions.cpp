/*
 * Turns the command line into a filled ServerOptions, or into an exit code when the program should
 * stop. CLI11 writes the values straight into the caller's struct while it parses, and the checks
 * attached to the options refuse bad ones. After that the subcommand given is mapped to a Command
 * and the listen address is tested. The text parsers at the end serve twice: here they only test a
 * text, and the server's main runs them again for the values, relying on this first pass.
 */
#include "app/tovira-server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <ctime>
#include <string>
#include <string_view>

#include "server/TrustedProxies.h"

namespace tovira::app {
namespace {

// The subcommands as parsed; the one given is the one that is set.
struct Subcommands {
    // Pointers into the `cli` of ParseServerOptions, which owns the subcommands, so they are good
    // only while it lives. serve, config and events are not kept: serve is the fallback, and the
    // other two are settled by their nested subcommands.
    CLI::App* migrate = nullptr;
    CLI::App* set = nullptr;
    CLI::App* list = nullptr;
    CLI::App* exportEvents = nullptr;
    CLI::App* backup = nullptr;
    CLI::App* verify = nullptr;
};

// CLI11's range check lets nan through, so the decimal options are checked for it first.
const CLI::Validator Finite(
    [](std::string& text) -> std::string {
        // stod also reads the words nan and inf. A nan compares false with both ends of a range,
        // which is how it would pass the range check.
        double v = 0.0;
        try {
            v = std::stod(text);
        } catch (const std::exception&) {
            return {};  // not a number at all: the range check says so
        }
        // An empty string tells CLI11 that the value passed; other text becomes the error message.
        return std::isfinite(v) ? std::string() : text + " is not a finite number";
    },
    "FINITE");

// Binds each option to its field by reference, so a field the command line leaves out keeps its
// default from ServerOptions. The options sit on the main app rather than on serve because other
// commands read some of them too: migrate needs the store's location, and verify needs the
// verifiers and their limits.
void AddServingOptions(CLI::App& cli, ServerOptions& options) {
    // Carries no check of its own; CheckListen tests the text after the parse.
    cli.add_option("--listen", options.listen, "address to serve on, HOST:PORT")->capture_default_str();
    // Bound to an optional, so that main can tell a given folder from none and ask for the default
    // one only then.
    cli.add_option(
        "--data-dir", options.dataDir,
        "folder of the SQLite store (default $XDG_DATA_HOME/tovira-server, or ~/.local/share/tovira-server)");
    cli.add_option(
        "--database", options.database,
        "a PostgreSQL address (postgresql://user@host/db) instead of SQLite; several servers may share it");
    cli.add_option("--threads", options.threads,
                   "network threads serving every connection; 0 for one per core (at most 16)")
        ->check(CLI::Range(0, 256));
    // A floor, not the final count: Serve raises it to the replays running plus those waiting plus
    // 8 when that is more. With 8 replays at once and the default queue of 16 that makes 8 + 16 +
    // 8 = 32 threads instead of 16.
    cli.add_option("--store-threads", options.storeThreads,
                   "threads answering requests that wait on the store")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--store-queue", options.storeQueue,
                   "requests that may wait for a store thread; past it 503 with Retry-After")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--max-header-bytes", options.maxHeaderBytes,
                   "the request line and headers together, in bytes; past it 431")
        ->check(CLI::Range(1024, 1 << 20));
    cli.add_option("--max-headers", options.maxHeaders, "header lines of a request; past it 431")
        ->check(CLI::Range(8, 10000));
    // The range runs from 4 KiB to 1 GiB; 1 << 30 still fits the int field, and the next power of
    // two would not.
    cli.add_option("--max-body-bytes", options.maxBodyBytes,
                   "a request's body after de-chunking, in bytes; past it 413")
        ->check(CLI::Range(4096, 1 << 30));
    // Declares one timeout. Finite is attached before the range so that nan is refused with its
    // own message. The floor of 0.05 also keeps a timeout from becoming zero when main rounds it
    // to milliseconds: 0.05 gives 50.
    auto seconds = [&](const char* name, double& value, const char* what) {
        cli.add_option(name, value, what)->check(Finite)->check(CLI::Range(0.05, 3600.0));
    };
    seconds("--store-queue-timeout", options.storeQueueTimeout,
            "seconds a request may wait for a store thread; one that waited longer is answered 503");
    seconds("--header-timeout", options.headerTimeout,
            "seconds for a request's whole header block; then 408 and the connection closed");
    seconds("--body-timeout", options.bodyTimeout,
            "seconds for a request's whole body; then 408 and the connection closed");
    seconds("--idle-timeout", options.idleTimeout,
            "seconds a kept-alive connection may wait between requests");
    seconds("--shutdown-timeout", options.shutdownTimeout,
            "seconds from SIGTERM to exit: requests still running then are cut off");
    cli.add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                   "open connections from one address; past it its oldest idle one is closed, or 503")
        ->check(CLI::Range(1, 1000000));
    cli.add_option(
           "--events-per-hour", options.eventsPerHour,
           "analytics and attribution events one player may send in an hour; past it 429; 0 for no limit")
        ->check(Finite)
        ->check(CLI::Range(0.0, 1e9));
    cli.add_option(
           "--trusted-proxy", options.trustedProxies,
           "a load balancer's address or range (10.0.0.0/8); X-Forwarded-For is believed from these only. "
           "Give it once per range")
        ->check(
            [](const std::string& text) {
                // Tried on a throwaway list with the same Add that Serve later uses to fill the
                // real one, so Serve need not test the result again.
                server::TrustedProxies proxies;
                return proxies.Add(text) ? std::string()
                                         : text + " is not an address or an address/bits range";
            },
            "CIDR");
    cli.add_option("--max-connections", options.maxConnections,
                   "open connections in all; past it the oldest idle one is closed, or 503")
        ->check(CLI::Range(1, 10000000));
    cli.add_option("--rate-limit", options.rateLimit,
                   "requests a second allowed per player (by its token), or per address before sign-in; 0 "
                   "for no limit")
        ->check(Finite)
        ->check(CLI::Range(0.0, 1e6));
    cli.add_option("--rate-burst", options.rateBurst,
                   "requests a player (or an address before sign-in) may make at once")
        ->check(Finite)
        ->check(CLI::Range(1.0, 1e6));
    // The ceilings for a whole address are ten times those for one player, as are the defaults:
    // 200 and 400 against 20 and 40.
    cli.add_option(
           "--address-rate-limit", options.addressRateLimit,
           "requests a second allowed for all the players behind one address together; 0 for no limit")
        ->check(Finite)
        ->check(CLI::Range(0.0, 1e7));
    cli.add_option("--address-rate-burst", options.addressRateBurst, "requests one address may make at once")
        ->check(Finite)
        ->check(CLI::Range(1.0, 1e7));
    cli.add_option("--ranking-cache-ms", options.rankingCacheMs,
                   "milliseconds for which one ranking answer is reused, 0 to query every time")
        ->check(CLI::Range(0, 600000));
    cli.add_option("--access-log", options.accessLog,
                   "where the JSON access log goes: - (standard error), a file, or off");
    cli.add_option("--verifier", options.verifiers,
                   "VERSION=PROGRAM: the game program (tovira) that replays the records of that game "
                   "version; give one for each version accepted")
        ->check([](const std::string& v) {
            // Both sides of the first '=' need text: "=prog" fails with eq at 0, and "0.1.0="
            // fails because eq + 1 is the size. Verifiers in main cuts at the same '=', so a
            // program's path may contain another one.
            const auto eq = v.find('=');
            return eq == std::string::npos || eq == 0 || eq + 1 == v.size()
                       ? std::string("give VERSION=PROGRAM, such as 0.1.0=/usr/bin/tovira")
                       : std::string();
        });
    cli.add_option("--verify-cpu-seconds", options.verifyCpuSeconds,
                   "processor seconds one replay may take before it is refused")
        ->check(Finite)
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--verify-memory-mb", options.verifyMemoryMb, "memory one replay may take, in MiB")
        ->check(CLI::Range(64, 65536));
    cli.add_option("--verify-at-once", options.verifyAtOnce,
                   "replays run at once; 0 for one per core. The store threads are raised to keep 8 free "
                   "beside the replays and their queue")
        ->check(CLI::Range(0, 1024));
    cli.add_option("--verify-queue", options.verifyQueue,
                   "uploads that may wait for a replay; past it 503 with Retry-After")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--verify-queue-seconds", options.verifyQueueSeconds,
                   "seconds an upload may wait for a replay; one that waited longer is answered 503")
        ->check(Finite)
        ->check(CLI::Range(0.05, 3600.0));
    cli.add_option("--ticket-days", options.ticketDays, "days a play's ticket stays valid")
        ->check(Finite)
        ->check(CLI::Range(0.01, 365.0));
    cli.add_option("--play-time-tolerance", options.playTimeTolerance,
                   "how much sooner than the play time a record claims it may be uploaded after its ticket: "
                   "a share and seconds (10%+30s), or off to check nothing")
        ->capture_default_str()
        ->check(
            [](const std::string& text) {
                // These three results are thrown away. Only the text is kept, and Serve parses it
                // again for the values.
                bool off = false;
                double share = 0, extra = 0;
                return ParsePlayTimeTolerance(text, off, share, extra)
                           ? std::string()
                           : text + " is not off, nor a share and seconds such as 10%+30s";
            },
            "TOLERANCE");
    cli.add_flag("--trust-document-scores", options.trustDocumentScores,
                 "a private server among trusted players: a document's PUT sets its score and boss, as a "
                 "device says, instead of verified plays only");
    // Only these two words get through, so Location can take whatever is not "full" as normal.
    cli.add_option(
           "--sync", options.sync,
           "SQLite: normal (acknowledged writes survive a crash of the server) or full (also a power cut)")
        ->check(CLI::IsMember({"normal", "full"}));
}

// Adds the subcommands and returns pointers to those that ChooseCommand has to test. config and
// events each demand a nested subcommand, so a bare "config" is a parse error and does not fall
// through to serving.
Subcommands AddSubcommands(CLI::App& cli, ServerOptions& options) {
    Subcommands given;
    // The pointer is dropped, because ChooseCommand settles on Serve whenever none of the others
    // is set.
    cli.add_subcommand("serve", "serve the HTTP API (what tovira-server does with no subcommand)");
    given.migrate = cli.add_subcommand("migrate", "apply the store's pending schema migrations and stop");
    auto* config = cli.add_subcommand("config", "the remote configuration served to games");
    config->require_subcommand(1);
    given.set = config->add_subcommand("set", "set KEY to VALUE");
    given.set->add_option("KEY", options.key, "one of the four keys that config list shows")->required();
    given.set->add_option("VALUE", options.value, "the value (true or false for the switches)")->required();
    given.list =
        config->add_subcommand("list", "show every key with its value, and whether it is the default");
    auto* events = cli.add_subcommand("events", "the analytics and attribution events received");
    events->require_subcommand(1);
    given.exportEvents = events->add_subcommand("export", "write the events as JSON lines, oldest first");
    // Kept as text here; ChooseCommand tests that it is a time.
    given.exportEvents
        ->add_option(
            "--since", options.since,
            "events received at or after this time: seconds since 1970, 2026-12-23, or 2026-12-23T16:00:00Z")
        ->required();
    given.exportEvents->add_option("--output", options.output, "file to write, - for the standard output");
    given.backup = cli.add_subcommand(
        "backup", "copy the SQLite store, while it serves, to FILE (for PostgreSQL use pg_dump)");
    given.backup->add_option("FILE", options.backupFile, "the copy to write; it must not exist yet")
        ->required();
    given.verify = cli.add_subcommand(
        "verify", "replay a play record with the --verifier of its version and print the verified score");
    given.verify->add_option("FILE", options.recordFile, "the record")->required()->check(CLI::ExistingFile);
    return given;
}

// The command from the subcommand given; an exit code when its values are wrong.
std::optional<int> ChooseCommand(const Subcommands& given, ServerOptions& options) {
    // A CLI::App converts to true once the command line has named it. The pointers themselves are
    // all set by AddSubcommands, so it is the app behind each that must be tested, not the
    // pointer.
    if (*given.migrate) {
        options.command = ServerOptions::Command::Migrate;
    } else if (*given.set) {
        options.command = ServerOptions::Command::ConfigSet;
    } else if (*given.list) {
        options.command = ServerOptions::Command::ConfigList;
    } else if (*given.verify) {
        options.command = ServerOptions::Command::Verify;
    } else if (*given.backup) {
        options.command = ServerOptions::Command::Backup;
    } else if (*given.exportEvents) {
        options.command = ServerOptions::Command::EventsExport;
        // Only the validity matters here. EventsExport parses the text again and dereferences the
        // result without a test, so this check has to stay ahead of it.
        if (!ParseSince(options.since)) {
            std::fprintf(
                stderr,
                "--since: \"%s\" is not a time (use 1766505600, 2026-12-23 or 2026-12-23T16:00:00Z)\n",
                options.since.c_str());
            return 2;
        }
    } else {
        // Reached both by an explicit serve and by no subcommand at all.
        options.command = ServerOptions::Command::Serve;
    }
    return std::nullopt;
}

// Runs whatever the command is, so a malformed --listen stops migrate as well, with exit code 2.
// The host and port found are dropped; Serve splits the text again.
std::optional<int> CheckListen(const ServerOptions& options) {
    std::string host;
    int port = 0;
    if (!SplitListen(options.listen, host, port)) {
        std::fprintf(stderr, "--listen: \"%s\" is not HOST:PORT with a port from 1 to 65535\n",
                     options.listen.c_str());
        return 2;
    }
    return std::nullopt;
}

}  // namespace

// The options and subcommands must be registered before the parse, and ChooseCommand must run
// before this returns, since the pointers in `given` belong to the local `cli`.
std::optional<int> ParseServerOptions(int argc, char** argv, ServerOptions& options) {
    CLI::App cli{
        "tovira-server: the online backend of Tovira (sign-in, documents, ranking, remote configuration, "
        "analytics). With no subcommand it serves."};
    cli.set_version_flag("--version", TOVIRA_SERVER_VERSION);
    // Has to come before the options are added, since CLI11 copies these defaults into an option
    // as it creates it. It makes the help show the default value of each field.
    cli.option_defaults()->always_capture_default();
    // The options may come after the subcommand as well (tovira-server migrate --data-dir DIR).
    cli.fallthrough();
    AddServingOptions(cli, options);
    const Subcommands given = AddSubcommands(cli, options);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version arrive as exceptions too: exit prints the fitting text and returns 0
        // for them, and a non-zero code for a real mistake.
        return cli.exit(error);
    }
    if (auto exitCode = ChooseCommand(given, options)) return exitCode;
    return CheckListen(options);
}

// The results are reset first, so a part that is absent reads as zero: "10%+30s" gives 0.1 and 30,
// "5%" gives 0.05 and 0, "60s" gives 0 and 60. After a false return they may hold half a result
// ("10%+" leaves 0.1 in the share), so a caller must not use them.
bool ParsePlayTimeTolerance(const std::string& text, bool& off, double& share, double& seconds) {
    off = text == "off";
    share = 0;
    seconds = 0;
    if (off) return true;
    // Each part a plain decimal number and its unit, at most one of each, share first.
    auto number = [](std::string_view digits, double& value, double most) {
        // from_chars takes no leading space or plus sign, and having to end at the last character
        // refuses "5x". It does read inf, nan and negative numbers, which the tests on the value
        // then turn away.
        if (digits.empty() || digits.size() > 12) return false;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && std::isfinite(value) &&
               value >= 0 && value <= most;
    };
    std::string_view rest = text;
    bool any = false;
    // The share is whatever stands before the first '%'; without a '%' the whole text is left for
    // the seconds.
    if (auto percent = rest.find('%'); percent != std::string_view::npos) {
        if (!number(rest.substr(0, percent), share, 100)) return false;
        // From percent to a fraction: 10 becomes 0.1, and the most allowed, 100, becomes 1.
        share /= 100;
        rest = rest.substr(percent + 1);
        // After the '%' comes either nothing or a '+' with text behind it, so "10%30s" and "10%+"
        // both fail.
        if (rest.starts_with('+')) {
            rest = rest.substr(1);
            if (rest.empty()) return false;
        } else if (!rest.empty()) {
            return false;
        }
        any = true;
    }
    if (!rest.empty()) {
        // The unit is required, so a bare "30" fails, and so does "s" with no digits before it.
        // The most allowed is 86400 seconds, one day.
        if (!rest.ends_with('s') || !number(rest.substr(0, rest.size() - 1), seconds, 86400)) return false;
        any = true;
    }
    // Still false for an empty text, which enters neither branch.
    return any;
}

// Splits at the last colon, so a bracketed IPv6 address keeps its own: "[::1]:8787" gives host
// "::1" and port 8787. A colon at the very start means there is no host and is refused. host and
// port may already be overwritten when this returns false.
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = listen.substr(0, colon);
    // The brackets only mark where the address ends and are not part of it. The size test leaves a
    // bare "[]" as it is, so that it does not become an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const char* begin = listen.data() + colon + 1;
    const char* end = listen.data() + listen.size();
    // An empty port, or one too large for an int, is an error of from_chars; "80x" stops before
    // the end; 0 and 70000 fail the range.
    auto [stop, error] = std::from_chars(begin, end, port);
    return error == std::errc() && stop == end && port >= 1 && port <= 65535;
}

// Tries a plain number first, then a date. A date starts with digits too, but from_chars stops at
// the '-' of "2026-12-23", short of the end, so it is not taken for the number 2026.
std::optional<long long> ParseSince(const std::string& text) {
    long long seconds = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error == std::errc() && stop == text.data() + text.size()) {
        // The upper bound also keeps the product below within a long long: 253402300799 times
        // 1000000 is about 2.5e17, against a limit of about 9.2e18.
        if (seconds < 0 || seconds > 253402300799LL) return std::nullopt;
        return seconds * 1000000;
    }
    // Zeroed, so that a date without a time means midnight.
    std::tm tm{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d", &tm);
    if (!rest) {
        return std::nullopt;
    }
    // strptime returns where it stopped. The end of the text means a bare date; otherwise a full
    // time must follow. The final Z may be left out, and the time is read as UTC either way.
    if (*rest != '\0') {
        rest = strptime(rest, "T%H:%M:%S", &tm);
        if (!rest || (std::string(rest) != "Z" && std::string(rest) != "")) {
            return std::nullopt;
        }
    }
    // timegm takes the fields as UTC, where mktime would shift them by the machine's time zone.
    // "1970-01-02" gives 86400 seconds, so 86400000000.
    return static_cast<long long>(timegm(&tm)) * 1000000;
}

}  // namespace tovira::app
