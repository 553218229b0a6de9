#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovira::app {

/// The command line of `tovira-server`.
struct ServerOptions {
    enum class Command { Serve, Migrate, ConfigSet, ConfigList, EventsExport, Backup, Verify };

    Command command = Command::Serve;
    std::string listen = "127.0.0.1:8787";
    std::optional<std::string> dataDir;
    std::string database;
    int threads = 0;  // network threads; 0: the number of cores (at most 16)
    int storeThreads = 16;
    int storeQueue = 1024;
    double storeQueueTimeout = 5;  // seconds
    int maxHeaderBytes = 16 * 1024;
    int maxHeaders = 100;
    int maxBodyBytes = 1 << 20;
    double headerTimeout = 10;  // seconds, as the other timeouts
    double bodyTimeout = 30;
    double idleTimeout = 5;
    double shutdownTimeout = 10;
    int maxConnectionsPerAddress = 256;
    int maxConnections = 16384;
    double eventsPerHour = 6000;
    std::vector<std::string> trustedProxies;  // CIDR ranges
    // backup
    std::string backupFile;
    // play verification: VERSION=PROGRAM for each game version accepted, and its limits
    std::vector<std::string> verifiers;
    double verifyCpuSeconds = 30;
    int verifyMemoryMb = 1024;
    int verifyAtOnce = 0;  // 0: one per core
    int verifyQueue = 16;
    double verifyQueueSeconds = 30;
    double ticketDays = 7;
    std::string playTimeTolerance = "10%+30s";
    bool trustDocumentScores = false;
    // verify
    std::string recordFile;
    double rateLimit = 20;
    double rateBurst = 40;
    double addressRateLimit = 200;
    double addressRateBurst = 400;
    int rankingCacheMs = 1000;
    std::string accessLog = "-";
    std::string sync = "normal";
    // config set
    std::string key;
    std::string value;
    // events export
    std::string since;
    std::string output = "-";
};

/// Parses the command line. Returns the exit code to leave with when the program should stop
/// here (help, version, a bad option), or nothing to go on.
std::optional<int> ParseServerOptions(int argc, char** argv, ServerOptions& options);

/// "off", or a share of the claimed play time and seconds ("10%+30s", "5%", "60s"); false when
/// it is none of these. `off` is set when the check is off.
bool ParsePlayTimeTolerance(const std::string& text, bool& off, double& share, double& seconds);

/// "HOST:PORT" split; false when it is not one.
bool SplitListen(const std::string& listen, std::string& host, int& port);

/// A time for --since: seconds since 1970, a date (2026-12-23) or a UTC time
/// (2026-12-23T16:00:00Z), as microseconds since 1970.
std::optional<long long> ParseSince(const std::string& text);

}  // namespace tovira::app
