// tovira-server: serves the HTTP API, or runs one admin command on the store, then stops.
#include <pthread.h>
#include <sys/resource.h>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "app/tovira-server/ServerOptions.h"
#include "server/ApiServer.h"
#include "server/PlayVerifier.h"
#include "server/RemoteConfig.h"
#include "server/StoreFactory.h"

namespace {

using namespace tovira;

// Wall-clock time on the same scale as the result of ParseSince; ConfigSet passes it to the store
// with the new value.
long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// DefaultDataDir is asked only when no --data-dir was given. The folder is filled in even when a
// database address is set, so a reader of the location has to look at `database` first, as Where
// does.
server::StoreLocation Location(const app::ServerOptions& options) {
    server::StoreLocation location;
    location.database = options.database;
    location.dataDir = options.dataDir ? std::filesystem::path(*options.dataDir) : server::DefaultDataDir();
    location.sync =
        options.sync == "full" ? server::SqliteStore::Sync::Full : server::SqliteStore::Sync::Normal;
    return location;
}

// Names the store for messages. A PostgreSQL address can carry a password, so only the word
// PostgreSQL is given and the address stays out of these messages. The SQLite file name is spelled
// out here and has to agree with the file that the store opens.
std::string Where(const app::ServerOptions& options) {
    auto location = Location(options);
    return location.database.empty() ? (location.dataDir / "tovira-server.sqlite3").string() : "PostgreSQL";
}

// The same set is used in two places that must agree: main blocks it before any thread starts, and
// the waiter in Serve takes signals from it with sigwait, which needs them blocked. A signal added
// here stops the server unless the waiter treats it otherwise, as it does SIGHUP.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGUSR1);  // only ever sent to the waiter by the server itself
    return signals;
}

// Every connection is a descriptor, and the usual soft limit (1024) is far below what an
// event-driven server holds: it is raised to the hard limit.
void RaiseDescriptorLimit() {
    // A process may raise its soft limit up to the hard one without privileges. Should either call
    // fail, the server simply runs with the limit it had.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The verifier of each accepted version; without any given, the game built beside this server
// verifies its own version.
std::map<std::string, std::string> Verifiers(const app::ServerOptions& options) {
    std::map<std::string, std::string> programs;
    // The option's check has made sure of an '=' with text on both sides: "0.1.0=/usr/bin/tovira"
    // gives the version 0.1.0 and the path after it. When a version is given twice, the later
    // program replaces the earlier.
    for (const std::string& v : options.verifiers)
        programs[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
    // Linux's /proc gives the path of the running program. If the link cannot be read, or no
    // regular file named tovira lies in the same folder, the map stays empty: Serve then only logs
    // a warning, while Verify stops with exit code 2.
    if (programs.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        const auto game = self.parent_path() / "tovira";
        if (!error && std::filesystem::is_regular_file(game, error))
            programs[TOVIRA_SERVER_VERSION] = game.string();
    }
    return programs;
}

// Shared by Serve and Verify, so that a replay run by hand meets the same limits as an upload.
server::PlayVerifier::Limits VerifyLimits(const app::ServerOptions& options) {
    server::PlayVerifier::Limits limits;
    limits.cpuSeconds = options.verifyCpuSeconds;
    // Processor time stands still while a program sleeps or waits, so elapsed time needs a limit
    // of its own: the default 30 processor seconds give 65.
    limits.wallSeconds = options.verifyCpuSeconds * 2 + 5;
    // MiB to bytes: 1024 becomes 1073741824. The cast comes before the shift because the largest
    // value allowed, 65536, shifted by 20 would not fit an int. Where the address space cannot be
    // limited, SIZE_MAX is set instead.
    limits.memoryBytes = server::PlayVerifier::AddressSpaceCanBeLimited
                             ? static_cast<std::size_t>(options.verifyMemoryMb) << 20
                             : SIZE_MAX;
    return limits;
}

// Copies the options into the server's settings, binds, starts the signal waiter, and then blocks
// in api.Serve until a stop. It relies on main having blocked the stop signals before the store
// was opened. Binding comes before the waiter, so that a failure can return with no thread left to
// join.
int Serve(const app::ServerOptions& options, server::Store& store) {
    RaiseDescriptorLimit();
    // Declared ahead of the server and the waiter, which use it, so that it is destroyed after
    // them.
    std::optional<server::AccessLog> log;
    log.emplace(options.accessLog);
    server::ApiServer::Settings settings;
    // Rounds to the nearest millisecond, where a plain cast would cut off a fraction: 0.0509
    // seconds give 51 instead of 50.
    auto millis = [](double seconds) { return std::chrono::milliseconds(std::llround(seconds * 1000)); };
    settings.http.networkThreads = options.threads;
    settings.http.handlerThreads = options.storeThreads;
    settings.http.handlerQueue = static_cast<size_t>(options.storeQueue);
    settings.http.maxHeaderBytes = static_cast<size_t>(options.maxHeaderBytes);
    settings.http.maxHeaders = static_cast<size_t>(options.maxHeaders);
    settings.http.maxBodyBytes = static_cast<size_t>(options.maxBodyBytes);
    settings.http.queueTimeout = millis(options.storeQueueTimeout);
    settings.http.headerTimeout = millis(options.headerTimeout);
    settings.http.bodyTimeout = millis(options.bodyTimeout);
    settings.http.idleTimeout = millis(options.idleTimeout);
    settings.http.shutdownTimeout = millis(options.shutdownTimeout);
    settings.http.maxConnectionsPerAddress = static_cast<size_t>(options.maxConnectionsPerAddress);
    settings.http.maxConnections = static_cast<size_t>(options.maxConnections);
    settings.eventsPerHour = options.eventsPerHour;
    for (const auto& range : options.trustedProxies) {
        settings.trustedProxies.Add(range);  // checked when parsed
    }
    settings.rateLimit = options.rateLimit;
    settings.rateBurst = options.rateBurst;
    settings.addressRateLimit = options.addressRateLimit;
    settings.addressRateBurst = options.addressRateBurst;
    settings.rankingCacheMs = options.rankingCacheMs;
    settings.verifiers = Verifiers(options);
    settings.verifyLimits = VerifyLimits(options);
    // The 0 for one per core is resolved here and not left to the server, since the count goes
    // into the sum for the handler threads below.
    settings.verifyRunning = options.verifyAtOnce > 0
                                 ? static_cast<size_t>(options.verifyAtOnce)
                                 : static_cast<size_t>(server::HttpServer::UsableCores());
    settings.verifyWaiting = static_cast<size_t>(options.verifyQueue);
    settings.verifyQueueTimeout = millis(options.verifyQueueSeconds);
    // Uploads wait on their replays on the store threads: a few stay free for every other request.
    settings.http.handlerThreads = std::max(
        settings.http.handlerThreads, static_cast<int>(settings.verifyRunning + settings.verifyWaiting) + 8);
    // Days to whole seconds: the default 7 gives 604800, and the least allowed, 0.01, gives 864.
    settings.ticketSeconds = std::llround(options.ticketDays * 86400);
    // The default "10%+30s" fills the share with 0.1 and the seconds with 30. "off" leaves both at
    // zero, which read alone would be the strictest setting, so the flag has to switch the check
    // off separately.
    bool toleranceOff = false;
    app::ParsePlayTimeTolerance(options.playTimeTolerance, toleranceOff, settings.playTimeToleranceShare,
                                settings.playTimeToleranceSeconds);  // checked when parsed
    settings.checkPlayTime = !toleranceOff;
    settings.trustDocumentScores = options.trustDocumentScores;
    server::ApiServer api(store, settings, *log);
    std::string host;
    int port = 0;
    // The result needs no test, because CheckListen has already accepted this very text.
    app::SplitListen(options.listen, host, port);
    if (!api.Bind(host, port)) {
        std::fprintf(stderr,
                     "tovira-server: cannot listen on %s (in use, or not an address of this machine)\n",
                     options.listen.c_str());
        return 1;
    }

    // SIGTERM, SIGINT and SIGHUP (blocked in every thread since main began) are taken by one
    // thread: SIGHUP reopens the log file (after a rotation), the others stop the server, which
    // then finishes the requests in flight before Serve returns.
    sigset_t stopSignals = StopSignals();
    // Holds references to the log, the server and the signal set, all local to Serve, so it must
    // be joined before they go out of scope.
    std::thread waiter([&] {
        for (;;) {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            // The one signal that does not end the loop: whether or not the file could be
            // reopened, the waiter goes back to waiting.
            if (signal == SIGHUP) {
                if (log->Reopen()) {
                    log->Note("info", "log file reopened on SIGHUP");
                } else {
                    log->Note("error", "SIGHUP: cannot reopen the log file; still writing the old one");
                }
                continue;
            }
            // SIGUSR1 is the wake-up sent below once serving has ended, and 0 means that sigwait
            // delivered nothing. Neither is a request from outside, so neither is logged, but both
            // still leave the loop.
            if (signal != 0 && signal != SIGUSR1) {
                log->Note("info",
                          fmt::format("stopping on signal {}: finishing the requests in flight", signal));
            }
            break;
        }
        // Called from an ordinary thread and not from a signal handler, so it is free to lock and
        // allocate. After the wake-up by SIGUSR1 it runs on a server that has already ended, and
        // Stop has to bear that.
        api.Stop();
    });

    log->Note("info", fmt::format("serving on {}:{} with {}", host, api.Port(), Where(options)));
    if (settings.verifiers.empty()) {
        log->Note("warning", "no verifier: every play's upload is refused (give --verifier VERSION=PROGRAM)");
    } else {
        for (const auto& [version, program] : settings.verifiers)
            log->Note("info", fmt::format("plays of game version {} verified by {}", version, program));
    }
    std::fprintf(stderr, "tovira-server: serving on http://%s:%d (%s)\n", host.c_str(), api.Port(),
                 Where(options).c_str());
    api.Serve();
    // Serve ends by itself only after a stop; this wakes a waiter still waiting (for tests).
    pthread_kill(waiter.native_handle(), SIGUSR1);
    // Needed before returning: the thread still uses the log and the server, and destroying a
    // std::thread that was not joined terminates the program.
    waiter.join();
    log->Note("info", "stopped");
    return 0;
}

int Backup(const app::ServerOptions& options, server::Store& store) {
    // The store may be of either kind behind the same interface; the cast gives null for one that
    // is not SQLite, and the command is then refused with exit code 2.
    auto* sqlite = dynamic_cast<server::SqliteStore*>(&store);
    if (!sqlite) {
        std::fprintf(stderr,
                     "tovira-server: backup copies the SQLite store; for PostgreSQL use pg_dump (see "
                     "server/README.md)\n");
        return 2;
    }
    // An exception thrown here skips the success message and reaches the handlers in main, which
    // exit with 1.
    sqlite->Backup(options.backupFile);
    std::fprintf(stderr, "tovira-server: %s copied to %s\n", Where(options).c_str(),
                 options.backupFile.c_str());
    return 0;
}

// Walks the known keys, not the stored values: a key that was never set appears with its default,
// and a stored one that is no longer known does not appear.
int ConfigList(server::Store& store) {
    auto stored = store.ConfigValues();
    for (const auto& key : server::RemoteConfig::Keys()) {
        auto found = stored.find(key.name);
        if (found != stored.end()) {
            std::cout << key.name << " = " << found->second << "\n";
        } else {
            std::cout << key.name << " = " << key.defaultValue << "  (default)\n";
        }
    }
    return 0;
}

// Both the key and the value are tested before the store is touched, so a refused command changes
// nothing and exits with 2. The error for an unknown key lists the valid ones.
int ConfigSet(const app::ServerOptions& options, server::Store& store) {
    const auto* key = server::RemoteConfig::Find(options.key);
    if (!key) {
        std::string names;
        for (const auto& k : server::RemoteConfig::Keys()) {
            names += " " + k.name;
        }
        std::fprintf(stderr, "tovira-server: config set: no key \"%s\"; the keys are:%s\n",
                     options.key.c_str(), names.c_str());
        return 2;
    }
    if (auto error = server::RemoteConfig::Check(*key, options.value)) {
        std::fprintf(stderr, "tovira-server: config set: %s\n", error->c_str());
        return 2;
    }
    store.SetConfig(key->name, options.value, NowMicros());
    std::cout << key->name << " = " << options.value << "\n";
    return 0;
}

// Writes each event as the store hands it over, one JSON object a line, without collecting them
// here. The messages go to standard error, so that standard output holds nothing but events and
// can be piped.
int EventsExport(const app::ServerOptions& options, server::Store& store) {
    std::ofstream file;
    std::ostream* out = &std::cout;
    if (options.output != "-") {
        // An existing file is emptied at once, before the first event is read, so its old content
        // is gone even if the export then fails.
        file.open(options.output, std::ios::out | std::ios::trunc);
        if (!file) {
            std::fprintf(stderr, "tovira-server: events export: cannot write %s\n", options.output.c_str());
            return 1;
        }
        out = &file;
    }
    size_t count = 0;
    // The optional surely holds a value, since ChooseCommand refused a text that does not parse.
    // The `replace` handler puts U+FFFD for bytes that are not valid UTF-8, where dump would by
    // default throw and end the export midway.
    store.ExportEvents(*app::ParseSince(options.since), [&](const server::StoredEvent& event) {
        *out << event.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        ++count;
    });
    // Pushes out what is still buffered, so that a failed last write, such as on a full disk,
    // shows in the stream's state and turns the exit code below into 1.
    out->flush();
    std::fprintf(stderr, "tovira-server: %zu events exported\n", count);
    return *out ? 0 : 1;
}

// Replays one record as an upload would be: its verified score and bosses on standard output
// as JSON, or the reason it is refused (exit 1).
int Verify(const app::ServerOptions& options) {
    const std::map<std::string, std::string> programs = Verifiers(options);
    if (programs.empty()) {
        std::fprintf(
            stderr,
            "tovira-server verify: give the program of each game version with --verifier VERSION=PROGRAM\n");
        return 2;
    }
    const server::PlayVerifier::Limits limits = VerifyLimits(options);
    std::ifstream in(options.recordFile, std::ios::binary);
    std::string record;
    // Reads at most 4 MiB in one go, then shrinks the string to the bytes that arrived. A shorter
    // file sets the stream's fail bit, which is normal here, so the count is what matters and not
    // the state.
    record.resize(4u << 20);
    in.read(record.data(), static_cast<std::streamsize>(record.size()));
    record.resize(static_cast<std::size_t>(in.gcount()));
    const server::PlayVerifier::Verdict v = server::PlayVerifier(programs, limits).Verify(record);
    if (!v.verified) {
        std::fprintf(stderr, "tovira-server verify: %s\n", v.reason.c_str());
        return 1;
    }
    std::cout << nlohmann::json{{"score", v.score}, {"boss", v.boss}}.dump() << "\n";
    return 0;
}

}  // namespace

// Exit codes: 0 for success, 1 for a failure while running, and 2 for values refused by the
// program's own tests; CLI11 picks the code for its parse errors.
int main(int argc, char** argv) {
    app::ServerOptions options;
    if (auto exitCode = app::ParseServerOptions(argc, argv, options)) {
        return *exitCode;
    }
    // Writing to a connection or pipe whose reader has gone would otherwise kill the process. With
    // the signal ignored the write fails with an error instead, which the code can handle.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.command == app::ServerOptions::Command::Serve) {
        // Blocked before any thread starts (the store starts its own), so that every thread
        // inherits the mask and only the serving loop's waiter takes the signal. The admin
        // commands keep the default: Ctrl-C stops them.
        sigset_t stopSignals = StopSignals();
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    }
    // Runs before the store is opened: a replay needs only the record, the programs and the
    // limits, so it works on a machine without a store.
    if (options.command == app::ServerOptions::Command::Verify) return Verify(options);
    try {
        std::vector<int> applied;
        // Opening is what applies the pending migrations and lists them in `applied`, which is why
        // the Migrate case below has nothing to do but report.
        auto store = server::OpenStore(Location(options), &applied);
        switch (options.command) {
            case app::ServerOptions::Command::Migrate:
                std::cout << "store " << Where(options) << " at schema version " << store->SchemaVersion();
                if (applied.empty()) {
                    std::cout << " (nothing to apply)\n";
                } else {
                    std::cout << " (applied";
                    for (int version : applied) std::cout << " " << version;
                    std::cout << ")\n";
                }
                return 0;
            case app::ServerOptions::Command::ConfigSet:
                return ConfigSet(options, *store);
            case app::ServerOptions::Command::ConfigList:
                return ConfigList(*store);
            case app::ServerOptions::Command::EventsExport:
                return EventsExport(options, *store);
            case app::ServerOptions::Command::Backup:
                return Backup(options, *store);
            case app::ServerOptions::Command::Verify:
                return Verify(options);
            case app::ServerOptions::Command::Serve:
                return Serve(options, *store);
        }
    } catch (const server::StoreError& error) {
        std::fprintf(stderr, "tovira-server: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tovira-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
