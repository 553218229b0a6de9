// tovira-server-load: the load side of the server benchmarks (tools/server-bench drives it).
//   populate --sqlite FILE | --database URL  --count N   fill the store with N players' documents
//   mixed --url URL --clients N --seconds S              N players sign in, save, read the
//                                                        ranking and send events, then every
//                                                        acknowledged save is read back
#include <arpa/inet.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* const RebuildCounts =
    "DROP TABLE rank_counts; DROP TABLE rank_changes; DROP TABLE IF EXISTS rank_sequence; "
    "DROP TABLE IF EXISTS rank_trimmed; "
    "DELETE FROM schema_migrations WHERE version = 5;";

int PopulateSqlite(const std::string& file, long count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    std::string sql =
        "PRAGMA journal_mode=WAL; BEGIN;"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
        std::to_string(count) +
        ") INSERT INTO users (user_id, token_hash, created_at) SELECT printf('%032x', x), NULL, 0 FROM n;"
        "INSERT INTO documents (user_id, name, score, boss, coin, score_since, boss_since, updated_at) "
        "SELECT user_id, 'bench', abs(random()) % 1000000 + 1, abs(random()) % 50, 0, rowid, rowid, 0 FROM "
        "users "
        "WHERE token_hash IS NULL;" +
        // Written behind the server's back: the ranking's counts are built from these documents
        // by the schema change that makes them, run again when the server next starts.
        std::string(RebuildCounts) + "COMMIT; ANALYZE;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "populate: %s\n", error);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}

int PopulatePostgres(const std::string& url, long count) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "populate: %s", PQerrorMessage(conn));
        return 1;
    }
    std::string sql =
        "SET client_min_messages = warning; BEGIN; INSERT INTO users (user_id, token_hash, created_at) "
        "SELECT lpad(to_hex(x), 32, '0'), "
        "NULL, 0 FROM generate_series(1, " +
        std::to_string(count) +
        ") x; INSERT INTO documents (user_id, name, score, boss, coin, score_since, boss_since, "
        "updated_at) SELECT user_id, 'bench', (random() * 999999)::int + 1, (random() * 49)::int, 0, 0, "
        "0, 0 FROM users WHERE token_hash IS NULL;" +
        std::string(RebuildCounts) + "COMMIT; ANALYZE;";
    PGresult* result = PQexec(conn, sql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "populate: %s", PQresultErrorMessage(result));
        return 1;
    }
    PQclear(result);
    PQfinish(conn);
    return 0;
}

struct Tally {
    std::mutex mutex;
    std::map<std::string, std::map<int, long>> statuses;  // kind -> status -> count (0: no answer)
    std::map<std::string, std::vector<std::pair<double, double>>> latencyMs;  // kind -> (start s, ms)
    long lostWrites = 0;
    long checkedPlayers = 0;
    std::vector<std::pair<double, int>> unavailable;  // seconds since start, status, of 503s
    std::vector<double> failures;                     // seconds since start of errors

    void Add(const std::string& kind, int status, double ms, double at) {
        std::lock_guard guard(mutex);
        ++statuses[kind][status];
        latencyMs[kind].emplace_back(at, ms);
        if (status == 503 || status == 0) unavailable.emplace_back(at, status);
        if (status != 429 && status != 503 && (status < 200 || status >= 300)) failures.push_back(at);
    }
};

/// The `p` quantile of the latencies of the requests started from `from` s to before `to` s.
double Percentile(const std::vector<std::pair<double, double>>& timed, double p, double from = -1,
                  double to = 1e300) {
    std::vector<double> values;
    for (const auto& [at, ms] : timed) {
        if (at >= from && at < to) values.push_back(ms);
    }
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// The end of the load: a fractional number of seconds after its start.
using Deadline = decltype(Clock::now() + std::chrono::duration<double>(1.0));

// One player of the mixed load, on a thread and a connection of its own.
class LoadPlayer {
public:
    // The tally and the counter are held by reference and must outlive the player. Seeding with
    // the index gives each player its own series of pauses, the same in every run.
    LoadPlayer(const std::string& host, int port, int index, Tally& tally, Clock::time_point start,
               Deadline end, std::atomic<long>& uuidCounter)
        : http_(host, port),
          index_(index),
          tally_(tally),
          start_(start),
          end_(end),
          uuidCounter_(uuidCounter),
          random_(static_cast<unsigned>(index)) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        // Each player from an address of its own (all of 127/8 is loopback), as players are.
        const std::string source =
            "127.0." + std::to_string(1 + index_ / 250) + "." + std::to_string(1 + index_ % 250);
        // The callback runs when a socket is made, after the constructor has returned, so it holds
        // its own copy of the address. Player 251 gets 127.0.2.2. The port stays 0, which lets the
        // system choose one.
        http_.set_socket_options([source](int sock) {
            int on = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            inet_pton(AF_INET, source.c_str(), &address.sin_addr);
            bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
        });
        http_.set_read_timeout(15, 0);
    }

    // Signing up comes first because the other two steps need the id and token. A player who never
    // gets them is left out of checkedPlayers. The check comes last, when no more saves can change
    // the document.
    void Run() {
        if (!SignUp()) return;
        Play();
        CheckSaves();
    }

private:
    httplib::Client http_;
    const int index_;
    Tally& tally_;
    const Clock::time_point start_;
    const Deadline end_;
    std::atomic<long>& uuidCounter_;
    std::mt19937 random_;
    std::string userId_, token_;
    httplib::Headers auth_;
    // The last score sent and the last one the server confirmed. Acknowledged never exceeds
    // attempted, and a correct stored score lies between the two.
    int attempted_ = 0, acknowledged_ = 0;

    // Sends one request and records it under `kind`. The pause after a 429 or 503 comes after the
    // time is taken, so it does not count as latency. The request is not sent again here.
    httplib::Result Call(const std::string& kind, auto&& send) {
        auto t0 = Clock::now();
        httplib::Result result = send();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        tally_.Add(kind, result ? result->status : 0, ms, std::chrono::duration<double>(t0 - start_).count());
        if (result && (result->status == 429 || result->status == 503)) {
            // A missing header reads as 0 and is raised to 1. The wait is capped at 1000 ms, so a
            // header of 5 still means one second.
            int wait = std::max(1, std::atoi(result->get_header_value("Retry-After").c_str()));
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait * 1000, 1000)));
        }
        return result;
    }

    // Tries until a token arrives or the load ends. Without an answer it pauses 100 ms, since a
    // refused connection fails at once and would otherwise make a busy loop.
    bool SignUp() {
        while (Clock::now() < end_ && token_.empty()) {
            auto r = Call("signup", [&] { return http_.Post("/v1/users", "", "application/json"); });
            if (r && r->status == 201) {
                auto body = nlohmann::json::parse(r->body);
                userId_ = body["userId"];
                token_ = body["token"];
            } else if (!r) {
                // Static, so one count serves all the player threads and the whole run prints at
                // most three of these lines.
                static std::atomic<int> told{0};
                if (told++ < 3)
                    std::fprintf(stderr, "sign-up: no answer: %s\n", httplib::to_string(r.error()).c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (token_.empty()) return false;
        auth_ = {{"Authorization", "Bearer " + token_}};
        return true;
    }

    void Play() {
        // The end is checked only between steps, so a request begun just before it may finish
        // later and is still counted.
        for (int step = 0; Clock::now() < end_; ++step) {
            switch (step % 4) {
                case 0:
                    Save();
                    break;
                case 1:
                    Call("ranking", [&] { return http_.Get("/v1/ranking?by=score&limit=100", auth_); });
                    break;
                case 2:
                    SendEvents();
                    break;
                case 3:
                    Call("place", [&] { return http_.Get("/v1/ranking/place?by=score", auth_); });
                    break;
            }
            // A player's pace: about 12 requests a second, inside the per-player limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(60 + static_cast<int>(random_() % 40)));
        }
    }

    // The score grows by one with every attempt, even after a failure, so the stored score tells
    // which save landed last.
    void Save() {
        int score = attempted_ + 1;
        attempted_ = score;
        nlohmann::json doc = {{"name", "load" + std::to_string(index_)},
                              {"score", score},
                              {"boss", score % 7},
                              {"coin", score * 3}};
        auto r = Call("save", [&] {
            return http_.Put("/v1/documents/Tovira/" + userId_, auth_, doc.dump(), "application/json");
        });
        // A save whose answer was lost may still have been stored. It raises only attempted_,
        // which leaves CheckSaves room to accept it.
        if (r && r->status == 200) acknowledged_ = score;
    }

    void SendEvents() {
        nlohmann::json batch = {{"events", nlohmann::json::array()}};
        for (int e = 0; e < 5; ++e) {
            // The counter is atomic and shared by all players, so no two events of a run get the
            // same uuid. 42 ends in 000000000042, and the 36 characters fit the buffer.
            long n = uuidCounter_++;
            char uuid[40];
            std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012ld", n);
            batch["events"].push_back({{"uuid", uuid},
                                       {"kind", "analytics"},
                                       {"name", "stage_start"},
                                       {"params", {{"stage_id", e}}}});
        }
        Call("events", [&] { return http_.Post("/v1/events", auth_, batch.dump(), "application/json"); });
    }

    // Every acknowledged save must read back (a later one that failed may have landed).
    void CheckSaves() {
        // Thirty tries half a second apart give a server that is coming back about 15 s. These
        // reads bypass Call, so they appear in neither the counts nor the latencies.
        for (int tries = 0; tries < 30; ++tries) {
            auto r = http_.Get("/v1/documents/Tovira/" + userId_, auth_);
            if (r && r->status == 200) {
                int stored = nlohmann::json::parse(r->body).value("score", 0);
                std::lock_guard guard(tally_.mutex);
                ++tally_.checkedPlayers;
                // With 10 acknowledged and 12 attempted, a stored 10, 11 or 12 passes and 9 counts
                // as lost.
                if (stored < acknowledged_ || stored > attempted_) ++tally_.lostWrites;
                return;
            }
            // No document is a correct answer only if no save was ever acknowledged. Otherwise the
            // 404 is tried again and ends as a lost write.
            if (r && r->status == 404 && acknowledged_ == 0) {
                std::lock_guard guard(tally_.mutex);
                ++tally_.checkedPlayers;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::lock_guard guard(tally_.mutex);
        ++tally_.checkedPlayers;
        ++tally_.lostWrites;
    }
};

/// `splitAt` >= 0 also gives each kind's p99 before that second and after `splitAt + gap`.
nlohmann::json Summarise(Tally& tally, double seconds, double splitAt, double gap) {
    nlohmann::json report;
    long errors = 0, limited = 0, unavailable = 0, total = 0;
    for (const auto& [kind, statuses] : tally.statuses) {
        nlohmann::json k;
        for (const auto& [status, count] : statuses) {
            k["status"][std::to_string(status)] = count;
            total += count;
            if (status == 429)
                limited += count;
            else if (status == 503)
                unavailable += count;
            else if (status < 200 || status >= 300)
                errors += count;
        }
        k["p50ms"] = Percentile(tally.latencyMs[kind], 0.50);
        k["p99ms"] = Percentile(tally.latencyMs[kind], 0.99);
        if (splitAt >= 0) {
            k["p99msBefore"] = Percentile(tally.latencyMs[kind], 0.99, -1, splitAt);
            k["p99msAfter"] = Percentile(tally.latencyMs[kind], 0.99, splitAt + gap);
        }
        report["requests"][kind] = k;
    }
    double firstOut = -1, lastOut = -1;
    for (const auto& [at, status] : tally.unavailable) {
        if (firstOut < 0 || at < firstOut) firstOut = at;
        lastOut = std::max(lastOut, at);
    }
    report["total"] = total;
    report["seconds"] = seconds;
    report["perSecond"] = static_cast<double>(total) / seconds;
    report["errors"] = errors;  // anything but 2xx, 429 and 503, and no answer at all
    report["rateLimited"] = limited;
    report["unavailable503"] = unavailable;
    report["unavailableFromS"] = firstOut;
    report["unavailableToS"] = lastOut;
    if (!tally.failures.empty()) {
        report["errorsFromS"] = *std::min_element(tally.failures.begin(), tally.failures.end());
        report["errorsToS"] = *std::max_element(tally.failures.begin(), tally.failures.end());
    }
    report["playersChecked"] = tally.checkedPlayers;
    report["lostWrites"] = tally.lostWrites;
    return report;
}

int Mixed(const std::string& host, int port, int clients, double seconds, const std::string& reportFile,
          double splitAt, double gap) {
    Tally tally;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    std::atomic<long> uuidCounter{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] { LoadPlayer(host, port, c, tally, start, end, uuidCounter).Run(); });
    }
    for (auto& thread : threads) thread.join();

    std::string text = Summarise(tally, seconds, splitAt, gap).dump(2);
    std::printf("%s\n", text.c_str());
    if (!reportFile.empty()) {
        FILE* out = std::fopen(reportFile.c_str(), "w");
        if (out) {
            std::fputs(text.c_str(), out);
            std::fclose(out);
        }
    }
    return 0;
}

/// Holds `count` connections open from `addresses` loopback addresses (127.1.0.1 …), each
/// sending one byte of a request's header every `trickle` seconds (0: silent). A connection the
/// server closes (its 408 at the header deadline) is opened again at once, so that `count` stay
/// held; the report counts the 408s, other answers and failed connects.
int Idle(int port, int count, int addresses, double trickle, double seconds) {
    struct Held {
        int fd = -1;
        size_t sent = 0;
        Clock::time_point next;
    };
    const std::string header = "GET /v1/config HTTP/1.1\r\nHost: bench\r\nX-Slow: " + std::string(4000, 'x');
    std::vector<Held> held(static_cast<size_t>(count));
    long answered408 = 0, otherAnswers = 0, failed = 0, reopened = 0;
    auto open = [&](Held& h, int index) {
        h = {};
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr =
            htonl((127u << 24) | (1u << 16) | static_cast<unsigned>(1 + index % addresses));
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(port));
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)) {
            if (fd >= 0) ::close(fd);
            ++failed;
            return;
        }
        h.fd = fd;
        h.next =
            Clock::now() + std::chrono::milliseconds(static_cast<int>(trickle * 1000 * (index % 100) / 100));
    };
    for (int i = 0; i < count; ++i) open(held[static_cast<size_t>(i)], i);
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[4096];
    while (Clock::now() < end) {
        auto now = Clock::now();
        for (int i = 0; i < count; ++i) {
            Held& h = held[static_cast<size_t>(i)];
            if (h.fd < 0) {
                open(h, i);
                continue;
            }
            ssize_t got = ::recv(h.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0 || got == 0) {
                if (got > 0) {
                    std::string_view answer(buffer, static_cast<size_t>(got));
                    (answer.find(" 408 ") != std::string_view::npos ? answered408 : otherAnswers) += 1;
                }
                ::close(h.fd);
                h.fd = -1;
                ++reopened;
                continue;
            }
            if (trickle > 0 && now >= h.next && h.sent < header.size()) {
                if (::send(h.fd, header.data() + h.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++h.sent;
                h.next =
                    now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(trickle));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    long open_now = std::count_if(held.begin(), held.end(), [](const Held& h) { return h.fd >= 0; });
    for (auto& h : held) {
        if (h.fd >= 0) ::close(h.fd);
    }
    nlohmann::json report = {{"held", open_now},
                             {"answered408", answered408},
                             {"otherAnswers", otherAnswers},
                             {"failedConnects", failed},
                             {"reopened", reopened}};
    std::printf("%s\n", report.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"tovira-server-load: the load side of the server benchmarks"};
    cli.require_subcommand(1);
    std::string sqlite, database, url = "http://127.0.0.1:8787", report;
    long count = 1000000;
    int clients = 200;
    double seconds = 60;
    auto* populate = cli.add_subcommand("populate", "fill a migrated store with players' documents");
    populate->add_option("--sqlite", sqlite, "the SQLite store file");
    populate->add_option("--database", database, "a PostgreSQL address");
    populate->add_option("--count", count)->check(CLI::Range(1L, 100000000L));
    auto* mixed =
        cli.add_subcommand("mixed", "concurrent players mixing sign-in, saves, ranking reads and events");
    mixed->add_option("--url", url);
    mixed->add_option("--clients", clients)->check(CLI::Range(1, 5000));
    mixed->add_option("--seconds", seconds)->check(CLI::Range(1.0, 3600.0));
    mixed->add_option("--report", report, "also write the JSON report here");
    double splitAt = -1, gap = 5;
    mixed->add_option("--split-at", splitAt, "also the p99s before this second and after --split-gap more")
        ->check(CLI::Range(0.0, 3600.0));
    mixed->add_option("--split-gap", gap)->check(CLI::Range(0.0, 3600.0));
    int connections = 10000, addresses = 64;
    double trickle = 5;
    auto* idle = cli.add_subcommand("idle", "hold connections open that send a header byte now and then");
    idle->add_option("--url", url);
    idle->add_option("--connections", connections)->check(CLI::Range(1, 100000));
    idle->add_option("--addresses", addresses, "loopback addresses to spread them over")
        ->check(CLI::Range(1, 65000));
    idle->add_option("--trickle", trickle, "seconds between two bytes of a header; 0 sends nothing")
        ->check(CLI::Range(0.0, 3600.0));
    idle->add_option("--seconds", seconds)->check(CLI::Range(1.0, 3600.0));
    CLI11_PARSE(cli, argc, argv);
    if (*populate) {
        return sqlite.empty() ? PopulatePostgres(database, count) : PopulateSqlite(sqlite, count);
    }
    auto colon = url.rfind(':');
    std::string host = url.substr(url.find("//") + 2, colon - url.find("//") - 2);
    if (*idle) {
        return Idle(std::stoi(url.substr(colon + 1)), connections, addresses, trickle, seconds);
    }
    return Mixed(host, std::stoi(url.substr(colon + 1)), clients, seconds, report, splitAt, gap);
}
