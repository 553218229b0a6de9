#pragma once

// A tovira-server in the test's own process, on a free loopback port, over a fresh store:
// SQLite in a temporary folder, or a schema of its own in the PostgreSQL that
// TOVIRA_TEST_POSTGRESQL names (tests on it are skipped, saying so, when it is not set).

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "server/ApiServer.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace tovira::server::test {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

/// One store for a test: made fresh, removed after.
class TestStore {
public:
    explicit TestStore(StoreKind kind) : kind_(kind) {
        static std::atomic<int> counter{0};
        std::string unique = std::to_string(getpid()) + "_" + std::to_string(counter++);
        if (kind == StoreKind::Sqlite) {
            dir_ = std::filesystem::temp_directory_path() / ("tovira-server-test-" + unique);
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            return;
        }
        const char* base = std::getenv("TOVIRA_TEST_POSTGRESQL");
        if (base && *base) {
            baseUrl_ = base;
            schema_ = "test_" + unique;
            Admin("CREATE SCHEMA " + schema_);
            url_ = baseUrl_ + (baseUrl_.find('?') == std::string::npos ? "?" : "&") +
                   "options=-csearch_path%3D" + schema_;
        }
    }
    ~TestStore() {
        if (kind_ == StoreKind::Sqlite) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        } else if (!schema_.empty()) {
            Admin("DROP SCHEMA " + schema_ + " CASCADE");
        }
    }

    /// False when the store cannot be had here (PostgreSQL without an address).
    bool IsAvailable() const { return kind_ == StoreKind::Sqlite || !url_.empty(); }

    /// A new connection to the same store (migrated), as a second server process would open.
    std::unique_ptr<Store> Open() const {
        std::unique_ptr<Store> store;
        if (kind_ == StoreKind::Sqlite) {
            store = std::make_unique<SqliteStore>(File(), SqliteStore::Sync::Normal);
        } else {
            store = std::make_unique<PostgresStore>(url_);
        }
        store->Migrate();
        return store;
    }

    std::filesystem::path File() const { return dir_ / "tovira-server.sqlite3"; }

    /// Everything the store holds at rest, as bytes to search: the SQLite file and its
    /// write-ahead log, or every row of every table of the schema as text.
    std::string Contents() const {
        std::string all;
        if (kind_ == StoreKind::Sqlite) {
            for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                all += bytes.str();
            }
            return all;
        }
        for (const char* table : {"users", "documents", "config", "events", "schema_migrations"}) {
            all += Admin(std::string("SELECT coalesce(string_agg(t::text, '|'), '') FROM ") + schema_ + "." +
                         table + " t");
        }
        return all;
    }

    /// Runs SQL on the store directly, as an operator would (or an older server had).
    void Execute(const std::string& sql) const {
        if (kind_ == StoreKind::Sqlite) {
            sqlite3* db = nullptr;
            char* error = nullptr;
            if (sqlite3_open(File().c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
                ADD_FAILURE() << sql << ": " << (error ? error : sqlite3_errmsg(db));
            }
            sqlite3_free(error);
            sqlite3_close(db);
            return;
        }
        Admin("SET search_path TO " + schema_ + "; " + sql);
    }

    /// A PostgreSQL connection of its own to the store's schema, as another writer's.
    std::unique_ptr<PGconn, void (*)(PGconn*)> Connection() const {
        std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(url_.c_str()), PQfinish);
        if (PQstatus(conn.get()) != CONNECTION_OK) ADD_FAILURE() << PQerrorMessage(conn.get());
        return conn;
    }

private:
    std::string Admin(const std::string& sql) const {
        PGconn* conn = PQconnectdb(baseUrl_.c_str());
        std::string value;
        if (PQstatus(conn) == CONNECTION_OK) {
            PQclear(PQexec(conn, "SET client_min_messages = warning"));
            PGresult* result = PQexec(conn, sql.c_str());
            if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
                value = PQgetvalue(result, 0, 0);
            } else if (PQresultStatus(result) != PGRES_COMMAND_OK &&
                       PQresultStatus(result) != PGRES_TUPLES_OK) {
                ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
            }
            PQclear(result);
        } else {
            ADD_FAILURE() << "cannot reach TOVIRA_TEST_POSTGRESQL: " << PQerrorMessage(conn);
        }
        PQfinish(conn);
        return value;
    }

    StoreKind kind_;
    std::filesystem::path dir_;
    std::string baseUrl_;
    std::string schema_;
    std::string url_;
};

/// A server over a store, serving on its own thread until destroyed.
class RunningServer {
public:
    /// On `port`, or a free one when it is 0.
    RunningServer(Store& store, ApiServer::Settings settings, int port = 0) : api_(store, settings, log_) {
        if (!api_.Bind("127.0.0.1", port)) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        thread_ = std::thread([this] { api_.Serve(); });
        // Serve has started once it answers.
        httplib::Client probe("127.0.0.1", api_.Port());
        for (int i = 0; i < 200 && !probe.Get("/healthz"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~RunningServer() {
        api_.Stop();
        thread_.join();
    }
    int Port() const { return api_.Port(); }

private:
    AccessLog log_;
    ApiServer api_;
    std::thread thread_;
};

/// A signed-in player as a test sees it.
struct Player {
    std::string userId;
    std::string token;
};

/// The fixture of the HTTP suites, run once per store kind.
class ServerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        testStore_ = std::make_unique<TestStore>(GetParam());
        if (!testStore_->IsAvailable()) {
            GTEST_SKIP() << "PostgreSQL tests need TOVIRA_TEST_POSTGRESQL=postgresql://… "
                            "(tools/with-postgresql starts a temporary one; .ci/run does)";
        }
        store_ = testStore_->Open();
        Start(DefaultSettings());
    }
    void TearDown() override {
        server_.reset();
        store_.reset();
        testStore_.reset();
    }

    static ApiServer::Settings DefaultSettings() {
        ApiServer::Settings settings;
        settings.http.handlerThreads = 8;
        settings.http.networkThreads = 2;
        settings.rateLimit = 0;
        settings.addressRateLimit = 0;
        settings.rankingCacheMs = 0;
        // The suites fill their rankings through the document; the plays suite checks the
        // server that lists verified plays only.
        settings.trustDocumentScores = true;
        return settings;
    }

    void Start(ApiServer::Settings settings) {
        server_.reset();
        server_ = std::make_unique<RunningServer>(*store_, settings);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
        client_->set_read_timeout(10, 0);
        client_->set_tcp_nodelay(true);
    }

    struct Answer {
        int status = 0;
        nlohmann::json body;
        std::string text;
        httplib::Headers headers;
    };

    static httplib::Headers Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    Answer Check(const httplib::Result& result) {
        Answer answer;
        if (!result) {
            ADD_FAILURE() << "no answer from the server: " << httplib::to_string(result.error());
            return answer;
        }
        answer.status = result->status;
        answer.text = result->body;
        answer.headers = result->headers;
        answer.body = nlohmann::json::parse(result->body, nullptr, false);
        return answer;
    }

    Answer Get(const std::string& path, const httplib::Headers& headers = {}) {
        return Check(client_->Get(path, headers));
    }
    Answer Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
        return Check(client_->Post(path, headers, body, "application/json"));
    }
    Answer Put(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
        return Check(client_->Put(path, headers, body, "application/json"));
    }

    Player SignUp() {
        auto answer = Post("/v1/users", "");
        EXPECT_EQ(answer.status, 201) << answer.text;
        return {answer.body.value("userId", ""), answer.body.value("token", "")};
    }

    static std::string DocumentPath(const std::string& userId) { return "/v1/documents/Tovira/" + userId; }

    Answer Save(const Player& player, const nlohmann::json& document) {
        return Put(DocumentPath(player.userId), document.dump(), Bearer(player.token));
    }

    std::unique_ptr<TestStore> testStore_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<RunningServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace tovira::server::test
