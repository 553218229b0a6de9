/*
 * Keeps players, documents, tickets, best plays, settings and events in one SQLite file in WAL
 * mode. Public calls work through a lease: writes share one connection behind a mutex, while reads
 * borrow one from a pool that grows on demand. Work of several steps runs in a transaction
 * declared after the lease, so it ends before the connection is given back. Document writes also
 * log how ranked values changed, and the in-memory index reads that log to answer places and
 * counts. A background thread folds the write-ahead log into the file. Migrate creates the tables,
 * so it comes first on a new file.
 */
#include "server/SqliteStore.h"

#include "server/RankIndex.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace tovira::server {

namespace {

// One step of the schema; the text may hold many statements, as Execute runs them all. The list
// below must stay in ascending order of version, because LatestSchema takes its last entry as the
// newest and Migrate refuses a file with a higher number.
struct Migration {
    int version;
    const char* sql;
};

// Numbered schema changes, applied in order and recorded in schema_migrations; a change once
// released is never edited, only followed by a new one.
const std::vector<Migration> Migrations = {
    {1, R"sql(
        CREATE TABLE users (
            user_id TEXT PRIMARY KEY,
            token_hash TEXT UNIQUE,
            created_at INTEGER NOT NULL
        );
        CREATE TABLE documents (
            user_id TEXT PRIMARY KEY REFERENCES users(user_id),
            name TEXT, score INTEGER, boss INTEGER, coin INTEGER,
            ship0 INTEGER, ship1 INTEGER, ship2 INTEGER, ship3 INTEGER, ship4 INTEGER, ship5 INTEGER,
            score_since INTEGER NOT NULL,
            boss_since INTEGER NOT NULL,
            updated_at INTEGER NOT NULL
        );
        CREATE INDEX documents_by_score ON documents(score DESC, score_since, user_id) WHERE score > 0;
        CREATE INDEX documents_by_boss ON documents(boss DESC, boss_since, user_id) WHERE boss > 0;
        CREATE TABLE config (
            key TEXT PRIMARY KEY,
            value TEXT NOT NULL,
            updated_at INTEGER NOT NULL
        );
        CREATE TABLE events (
            uuid TEXT PRIMARY KEY,
            user_id TEXT NOT NULL,
            kind TEXT NOT NULL,
            name TEXT NOT NULL,
            params TEXT NOT NULL,
            client_time INTEGER,
            received_at INTEGER NOT NULL
        );
        CREATE INDEX events_by_received ON events(received_at, uuid);
    )sql"},
    // The ranking reads its columns from the index alone, without a lookup per row.
    {2, R"sql(
        DROP INDEX documents_by_score;
        DROP INDEX documents_by_boss;
        CREATE INDEX documents_ranked_by_score ON documents(score DESC, score_since, user_id, name, boss)
            WHERE score > 0;
        CREATE INDEX documents_ranked_by_boss ON documents(boss DESC, boss_since, user_id, name, score)
            WHERE boss > 0;
    )sql"},
    // How many players hold each value, as a Fenwick tree, filled from the documents already
    // there: each value's count climbs to every node above it. Replaced by the next change.
    {3, R"sql(
        CREATE TABLE rank_tree (
            field INTEGER NOT NULL,
            node INTEGER NOT NULL,
            players INTEGER NOT NULL,
            PRIMARY KEY (field, node)
        ) WITHOUT ROWID;
        WITH RECURSIVE up(field, node, players) AS (
            SELECT field, node, players FROM (
                SELECT 0 AS field, CAST(score AS BIGINT) + 1 AS node, count(*) AS players
                    FROM documents WHERE score >= 0 GROUP BY score
                UNION ALL
                SELECT 1, CAST(boss AS BIGINT) + 1, count(*) FROM documents WHERE boss >= 0 GROUP BY boss)
            UNION ALL
            SELECT field, node + (node & -node), players FROM up WHERE node + (node & -node) <= 2147483648)
        INSERT INTO rank_tree (field, node, players)
            SELECT field, node, sum(players) FROM up GROUP BY field, node;
    )sql"},
    // An event's uuid is unique for its player only: another player's event with the same
    // uuid is another event, not a retry.
    {4, R"sql(
        CREATE TABLE events_by_player (
            uuid TEXT NOT NULL,
            user_id TEXT NOT NULL,
            kind TEXT NOT NULL,
            name TEXT NOT NULL,
            params TEXT NOT NULL,
            client_time INTEGER,
            received_at INTEGER NOT NULL,
            PRIMARY KEY (user_id, uuid)
        );
        INSERT INTO events_by_player SELECT uuid, user_id, kind, name, params, client_time, received_at FROM events;
        DROP TABLE events;
        ALTER TABLE events_by_player RENAME TO events;
        CREATE INDEX events_by_received ON events(received_at, uuid);
    )sql"},
    // How many players hold each value, and a numbered log of the latest changes to it: each
    // server keeps the tree of counts in memory and reads only what changed since (see
    // RankIndex). A write touches the counts of its old and new values instead of a path of
    // tree nodes that every write shares.
    {5, R"sql(
        DROP TABLE IF EXISTS rank_tree;
        CREATE TABLE rank_counts (
            field INTEGER NOT NULL,
            value INTEGER NOT NULL,
            players INTEGER NOT NULL,
            PRIMARY KEY (field, value)
        ) WITHOUT ROWID;
        INSERT INTO rank_counts (field, value, players)
            SELECT 0, score, count(*) FROM documents WHERE score >= 0 GROUP BY score
            UNION ALL
            SELECT 1, boss, count(*) FROM documents WHERE boss >= 0 GROUP BY boss;
        CREATE TABLE rank_changes (
            seq INTEGER NOT NULL,
            field INTEGER NOT NULL,
            value INTEGER NOT NULL,
            delta INTEGER NOT NULL,
            PRIMARY KEY (seq, field, value)
        ) WITHOUT ROWID;
        CREATE TABLE rank_sequence (only INTEGER PRIMARY KEY CHECK (only = 1), seq INTEGER NOT NULL);
        INSERT INTO rank_sequence (only, seq) VALUES (1, 0);
    )sql"},
    // Tickets for plays that the server verifies, and each player's best verified play.
    {6, R"sql(
        CREATE TABLE play_tickets (
            play_id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(user_id),
            seed INTEGER NOT NULL,
            issued_at INTEGER NOT NULL,
            expires_at INTEGER NOT NULL,
            used_at INTEGER,
            record_digest TEXT,
            score INTEGER,
            boss INTEGER,
            best INTEGER
        );
        CREATE INDEX play_tickets_by_player ON play_tickets(user_id, expires_at);
        CREATE TABLE best_plays (
            user_id TEXT PRIMARY KEY REFERENCES users(user_id),
            replay_id TEXT NOT NULL UNIQUE,
            record BLOB NOT NULL,
            score INTEGER NOT NULL,
            boss INTEGER NOT NULL,
            played_at INTEGER NOT NULL
        );
    )sql"},
};

// One time, ?12, fills all three time columns of a new row. On an existing row score_since and
// boss_since move only when their value changes, up or down, so a player who saves a score of 500
// again keeps the earlier place among ties. IS makes two missing values count as equal; with = a
// NULL would take the new time at each save.
const char* const UpsertDocumentSql = R"sql(
    INSERT INTO documents (user_id, name, score, boss, coin, ship0, ship1, ship2, ship3, ship4, ship5,
                           score_since, boss_since, updated_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12, ?12)
    ON CONFLICT (user_id) DO UPDATE SET
        name = excluded.name, score = excluded.score, boss = excluded.boss, coin = excluded.coin,
        ship0 = excluded.ship0, ship1 = excluded.ship1, ship2 = excluded.ship2,
        ship3 = excluded.ship3, ship4 = excluded.ship4, ship5 = excluded.ship5,
        score_since = CASE WHEN documents.score IS excluded.score THEN documents.score_since
                           ELSE excluded.score_since END,
        boss_since = CASE WHEN documents.boss IS excluded.boss THEN documents.boss_since
                          ELSE excluded.boss_since END,
        updated_at = excluded.updated_at
)sql";

// The column names come from this table only, never from a request.
// The ranked rows come first, then the kept best play of each of those only.
const char* RankingSql(RankingField field) {
    // LIMIT sits in the subquery so that only ranked rows are joined, and the outer ORDER BY
    // repeats the inner one because a join promises no order. Equal values rank by the earlier
    // time, then by user_id. The LEFT JOIN keeps players without a stored play, with a NULL
    // replay_id.
    return field == RankingField::Score
               ? "SELECT d.user_id, d.name, d.score, d.boss, b.replay_id FROM (SELECT user_id, name, score, "
                 "boss, score_since FROM documents WHERE score > 0 ORDER BY score DESC, score_since, user_id "
                 "LIMIT ?1) d LEFT JOIN best_plays b ON b.user_id = d.user_id "
                 "ORDER BY d.score DESC, d.score_since, d.user_id"
               : "SELECT d.user_id, d.name, d.score, d.boss, b.replay_id FROM (SELECT user_id, name, score, "
                 "boss, boss_since FROM documents WHERE boss > 0 ORDER BY boss DESC, boss_since, user_id "
                 "LIMIT ?1) d LEFT JOIN best_plays b ON b.user_id = d.user_id "
                 "ORDER BY d.boss DESC, d.boss_since, d.user_id";
}

const char* PlaceSql(RankingField field) {
    return field == RankingField::Score ? "SELECT score FROM documents WHERE user_id = ?1 AND score > 0"
                                        : "SELECT boss FROM documents WHERE user_id = ?1 AND boss > 0";
}

// The token's player and its value, in one statement (a subquery: a join may scan the users
// where many share no token).
const char* TokenPlaceSql(RankingField field) {
    // A known token gives one row even when its player has no positive value, with NULL in the
    // second column. That is how ReadForToken tells an unranked player from an unknown token,
    // which gives no row.
    return field == RankingField::Score ? "SELECT u.user_id, (SELECT d.score FROM documents d WHERE "
                                          "d.user_id = u.user_id AND d.score > 0) "
                                          "FROM users u WHERE u.token_hash = ?1"
                                        : "SELECT u.user_id, (SELECT d.boss FROM documents d WHERE d.user_id "
                                          "= u.user_id AND d.boss > 0) "
                                          "FROM users u WHERE u.token_hash = ?1";
}

// ?3 is a change, not a total: with 3 players at a value, a delta of -1 leaves 2. A count that
// falls to 0 stays as a row, and RankCountsSql leaves it out.
const char* const MoveCountSql =
    "INSERT INTO rank_counts (field, value, players) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (field, value) DO UPDATE SET players = players + excluded.players";
// Runs inside the write transaction, so a rollback takes the number back too and the sequence gets
// no gap.
const char* const NextRankSeqSql = "UPDATE rank_sequence SET seq = seq + 1 RETURNING seq";
const char* const LogRankChangeSql =
    "INSERT INTO rank_changes (seq, field, value, delta) VALUES (?1, ?2, ?3, ?4)";
const char* const TrimRankChangesSql = "DELETE FROM rank_changes WHERE seq <= ?1";
// One statement each, so one snapshot: the number and the rows agree.
const char* const RankChangesSql =
    "SELECT seq, -1, 0, 0 FROM rank_sequence UNION ALL "
    "SELECT seq, field, value, delta FROM rank_changes WHERE seq > ?1";
// The sequence number comes in a row marked by field -1. Here it is the second column, while
// RankChangesSql has it in the first.
const char* const RankCountsSql =
    "SELECT -1, seq, 0 FROM rank_sequence UNION ALL "
    "SELECT field, value, players FROM rank_counts WHERE players <> 0";

int LatestSchema() { return Migrations.back().version; }

/// The store was locked longer than the caller would wait.
class BusyError : public StoreError {
public:
    using StoreError::StoreError;
};

constexpr int BusyTimeoutMs = 5000;

}  // namespace

/// One SQLite connection with its prepared statements, kept for the connection's life.
class SqliteStore::Connection {
public:
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread at a time may
    // use it; leases see to that. The busy timeout is set first, so that the switch to WAL waits
    // for a lock instead of failing at once.
    Connection(const std::filesystem::path& file, Sync sync) {
        if (sqlite3_open_v2(file.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails: it carries the message and
            // still has to be closed.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError(fmt::format("cannot open the store {}: {}", file.string(), message));
        }
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
        Execute("PRAGMA journal_mode = WAL");
        // FULL syncs the log at each commit. NORMAL leaves that to checkpoints, so a power loss
        // can undo the latest commits but does not corrupt the file.
        Execute(sync == Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
        // SQLite leaves foreign keys unchecked unless a connection asks. With this, a document,
        // ticket or best play for an unknown user fails with a StoreError.
        Execute("PRAGMA foreign_keys = ON");
        // Reads go through the mapped file instead of a system call per page.
        Execute("PRAGMA mmap_size = 1073741824");
    }
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    ~Connection() {
        for (auto& [sql, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(const char* sql) {
        char* error = nullptr;
        int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        if (code != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            Throw(code, message);
        }
    }

    /// Runs a statement without parameters or rows, prepared once (a transaction's ends: the
    /// shortest reads spent more on parsing them than on reading).
    void Run(const char* sql) {
        sqlite3_stmt* statement = Prepare(sql);
        int code = sqlite3_step(statement);
        // Reset before the check, so that a failure that throws leaves no statement active on the
        // connection.
        sqlite3_reset(statement);
        Check(code);
    }

    /// A statement of this connection, reset and ready for binding.
    sqlite3_stmt* Prepare(const char* sql) {
        // The cache goes by the pointer, not by the text. Callers must pass a string that outlives
        // the connection, such as a literal; a temporary's address could come back later with
        // other SQL and get the wrong statement.
        auto found = statements_.find(sql);
        if (found != statements_.end()) {
            sqlite3_reset(found->second);
            // A reset keeps old bindings, so they are cleared. Callers leave a parameter unbound
            // to mean NULL, as for a missing name or event time, and would otherwise store the
            // previous call's value.
            sqlite3_clear_bindings(found->second);
            return found->second;
        }
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
        statements_.emplace(sql, statement);
        return statement;
    }

    void Check(int code) {
        if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) {
            Throw(code, sqlite3_errmsg(db_));
        }
    }

    // The low byte is the primary code under an extended one: 517, a busy snapshot, gives 517 &
    // 0xff = 5, which is SQLITE_BUSY. Busy has its own type because ReadForToken treats it as an
    // answer for callers that must not wait.
    [[noreturn]] static void Throw(int code, const std::string& message) {
        if ((code & 0xff) == SQLITE_FULL) {
            throw StoreFullError(fmt::format("store: {}", message));
        }
        if ((code & 0xff) == SQLITE_BUSY) {
            throw BusyError(fmt::format("store: {}", message));
        }
        throw StoreError(fmt::format("store: {}", message));
    }

    /// Steps once; true when a row is there.
    bool Step(sqlite3_stmt* statement) {
        // False means that the statement has finished, not that it failed: errors throw. Columns
        // may be read only after true, and until the next step or reset.
        int code = sqlite3_step(statement);
        Check(code);
        return code == SQLITE_ROW;
    }

    void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
        // TRANSIENT makes SQLite take its own copy, so a temporary may be passed, as AddEvents
        // does with the dumped params.
        Check(sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    void BindInt(sqlite3_stmt* statement, int index, int64_t value) {
        Check(sqlite3_bind_int64(statement, index, value));
    }
    void BindOptional(sqlite3_stmt* statement, int index, const std::optional<int32_t>& value) {
        Check(value ? sqlite3_bind_int64(statement, index, *value) : sqlite3_bind_null(statement, index));
    }

    /// How long a statement waits for a lock before it fails as busy.
    void WaitForLocks(bool wait) { sqlite3_busy_timeout(db_, wait ? BusyTimeoutMs : 0); }

    int Changes() const { return sqlite3_changes(db_); }
    sqlite3* Handle() const { return db_; }

    /// Ends every statement's read, so that an idle connection holds no snapshot that would
    /// keep the write-ahead log from being folded back into the file.
    void ResetStatements() {
        for (auto& [sql, statement] : statements_) {
            sqlite3_reset(statement);
        }
    }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

/// A connection held for one call: the writer under its lock, or a reader out of the pool.
class SqliteStore::Lease {
public:
    Lease(SqliteStore& store, std::unique_ptr<Connection> reader)
        : store_(&store), reader_(std::move(reader)), connection_(reader_.get()) {}
    Lease(std::unique_lock<std::mutex> lock, Connection& writer)
        : lock_(std::move(lock)), connection_(&writer) {}
    // The source gives up its connection, lock and reader, so its destructor does nothing. If it
    // kept the pointer, it would reset statements that the new lease is using.
    Lease(Lease&& other) noexcept
        : store_(other.store_),
          lock_(std::move(other.lock_)),
          reader_(std::move(other.reader_)),
          connection_(std::exchange(other.connection_, nullptr)) {}
    ~Lease() {
        // The reset happens while the connection is still this lease's own: the writer's mutex is
        // released only when lock_ is destroyed after this body, and a reader is not yet in the
        // pool. It also ends statements that callers left at a row when they returned.
        if (connection_) {
            connection_->ResetStatements();
        }
        if (reader_) {
            std::lock_guard guard(store_->readersMutex_);
            // Readers are not closed on return, so the pool grows to the largest number in use at
            // once. The store must outlive its leases.
            store_->idleReaders_.push_back(std::move(reader_));
        }
    }
    Connection* operator->() const { return connection_; }
    Connection& operator*() const { return *connection_; }

private:
    SqliteStore* store_ = nullptr;
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<Connection> reader_;
    Connection* connection_;
};

namespace {

// The text is fetched before its length, since SQLite may convert the value first and the length
// is that of the result. NULL gives nothing, while an empty text gives an empty string.
std::optional<std::string> ColumnText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

std::optional<int32_t> ColumnInt(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return static_cast<int32_t>(sqlite3_column_int64(statement, column));
}

/// Rolls back unless committed, so that a failed step leaves no transaction open.
class Transaction {
public:
    enum Kind { Write, Read };
    explicit Transaction(SqliteStore::Connection& connection, Kind kind = Write) : connection_(connection) {
        // A write takes the lock at once, so that it never fails half-way for a reader that
        // turned writer; a read takes only a snapshot, at its first statement.
        connection_.Run(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Transaction() {
        // This covers plain early returns too, such as IssueTicket at its limit: leaving without
        // Commit undoes everything since the start.
        if (!committed_) {
            try {
                connection_.Run("ROLLBACK");
            } catch (const StoreError&) {
                // The connection failed already; the transaction ends with it.
            }
        }
    }
    void Commit() {
        // Marked only after COMMIT went through: if that throws, the destructor still rolls back.
        connection_.Run("COMMIT");
        committed_ = true;
    }

private:
    SqliteStore::Connection& connection_;
    bool committed_ = false;
};

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, Sync sync) : file_(file), sync_(sync) {
    // Counting SQLite's memory takes one lock shared by every connection at each allocation, and
    // the server never asks for the count. Possible only before SQLite's first use: refused after.
    static std::once_flag uncounted;
    std::call_once(uncounted, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // The writer is opened before the thread starts, so the file is in WAL mode by then, and if
    // opening throws there is no running thread left to join.
    writer_ = std::make_unique<Connection>(file_, sync_);
    // Commits would otherwise checkpoint by themselves once the log passed SQLite's default of
    // 1000 pages, and the writing call would wait for the copying. Here the thread does it.
    writer_->Execute("PRAGMA wal_autocheckpoint = 0");
    checkpointer_ = std::thread([this] { Checkpoints(); });
}

SqliteStore::~SqliteStore() {
    {
        // Set under the mutex so that the thread cannot test the flag, miss the wake-up and start
        // another wait. The join must come before the members go, because the thread uses them
        // until its loop ends.
        std::lock_guard guard(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
}

void SqliteStore::Checkpoints() {
    std::unique_ptr<Connection> connection;
    try {
        connection = std::make_unique<Connection>(file_, sync_);
    } catch (const StoreError&) {
        return;  // the writer's own connection works, so this one only fails with the file
    }
    // A passive checkpoint copies what no reader still needs and never blocks a writer, but
    // under steady writes the log is never wholly copied, so it is never started over: past
    // this many pages a truncating checkpoint holds the writers back once and empties it.
    constexpr int MaxLogPages = 16384;
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        // No condition is passed, since waking early only means an early checkpoint. Woken by the
        // destructor, the loop copies once more before it sees stopping_.
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(200));
        lock.unlock();
        int logPages = 0;
        // The result is not looked at: what was left over is tried again in the next round.
        // logPages receives the size of the whole log, not of the part copied; at SQLite's default
        // of 4096 bytes a page, 16384 pages are 64 MiB.
        sqlite3_wal_checkpoint_v2(connection->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                  nullptr);
        if (logPages > MaxLogPages) {
            sqlite3_wal_checkpoint_v2(connection->Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                      nullptr);
        }
        lock.lock();
    }
}

SqliteStore::Lease SqliteStore::Reader() {
    {
        std::lock_guard guard(readersMutex_);
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return Lease(*this, std::move(reader));
        }
    }
    // Opened outside the mutex, so that a slow open does not hold up calls that take or return
    // pooled readers. It joins the pool when its lease ends.
    return Lease(*this, std::make_unique<Connection>(file_, sync_));
}

std::optional<SqliteStore::Lease> SqliteStore::IdleReader() {
    std::lock_guard guard(readersMutex_);
    if (idleReaders_.empty()) return std::nullopt;
    auto reader = std::move(idleReaders_.back());
    idleReaders_.pop_back();
    return Lease(*this, std::move(reader));
}

// Waits for any other writer in this process. The mutex is not recursive, so a method holding this
// lease must not call another that takes it; helpers such as WriteDocumentWith are given the
// connection instead.
SqliteStore::Lease SqliteStore::Writer() { return Lease(std::unique_lock(writerMutex_), *writer_); }

// Returns the versions applied by this call, empty when the file was up to date. Each change
// commits by itself, so if the fourth fails the first three stay, and the next run goes on from
// the fourth.
std::vector<int> SqliteStore::Migrate() {
    auto db = Writer();
    db->Execute(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT "
        "NULL)");
    {
        auto newest = db->Prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
        db->Step(newest);
        int version = sqlite3_column_int(newest, 0);
        sqlite3_reset(newest);
        // Checked before any change is applied, so that this code does not work on a layout it
        // does not know. An empty table counts as version 0 and passes.
        if (version > LatestSchema()) {
            throw StoreError(fmt::format(
                "the store {} has schema version {}, newer than this tovira-server knows ({}): run the newer "
                "tovira-server that wrote it, or restore a backup made for this one",
                file_.string(), version, LatestSchema()));
        }
    }
    std::vector<int> applied;
    for (const auto& migration : Migrations) {
        Transaction transaction(*db);
        // Asked inside the write transaction: two processes that start together take turns, and
        // the second finds the version recorded and skips it.
        auto check = db->Prepare("SELECT 1 FROM schema_migrations WHERE version = ?1");
        db->BindInt(check, 1, migration.version);
        bool done = db->Step(check);
        // Ended before the change runs, since SQLite refuses to drop a table while a statement on
        // the same connection is still reading.
        sqlite3_reset(check);
        if (done) {
            continue;
        }
        // The change and its record commit together, so a version is not recorded without its
        // tables, nor applied twice.
        db->Execute(migration.sql);
        auto record = db->Prepare(
            "INSERT INTO schema_migrations (version, applied_at) VALUES (?1, strftime('%s','now'))");
        db->BindInt(record, 1, migration.version);
        db->Step(record);
        transaction.Commit();
        applied.push_back(migration.version);
    }
    return applied;
}

int SqliteStore::SchemaVersion() {
    auto db = Reader();
    auto statement = db->Prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
    db->Step(statement);
    return sqlite3_column_int(statement, 0);
}

// A user_id or token hash already in use breaks the table's constraints and throws a StoreError,
// leaving the existing user as it was. The single statement commits by itself.
void SqliteStore::CreateUser(const std::string& userId, const std::string& tokenHash, int64_t now) {
    auto db = Writer();
    auto statement = db->Prepare("INSERT INTO users (user_id, token_hash, created_at) VALUES (?1, ?2, ?3)");
    db->BindText(statement, 1, userId);
    db->BindText(statement, 2, tokenHash);
    db->BindInt(statement, 3, now);
    db->Step(statement);
}

std::optional<std::string> SqliteStore::FindUser(const std::string& tokenHash) {
    auto db = Reader();
    auto statement = db->Prepare("SELECT user_id FROM users WHERE token_hash = ?1");
    db->BindText(statement, 1, tokenHash);
    if (!db->Step(statement)) {
        return std::nullopt;
    }
    return ColumnText(statement, 0);
}

// Finding and replacing are one statement, so of two calls with the same old hash only the first
// changes a row and the second gets false. A new hash that another user holds throws.
bool SqliteStore::RotateToken(const std::string& oldHash, const std::string& newHash) {
    auto db = Writer();
    auto statement = db->Prepare("UPDATE users SET token_hash = ?2 WHERE token_hash = ?1");
    db->BindText(statement, 1, oldHash);
    db->BindText(statement, 2, newHash);
    db->Step(statement);
    return db->Changes() == 1;
}

// The user and the document stay. UNIQUE lets many rows hold NULL, so any number of tokens may be
// revoked, and FindUser matches none of them.
bool SqliteStore::RevokeToken(const std::string& tokenHash) {
    auto db = Writer();
    auto statement = db->Prepare("UPDATE users SET token_hash = NULL WHERE token_hash = ?1");
    db->BindText(statement, 1, tokenHash);
    db->Step(statement);
    return db->Changes() == 1;
}

namespace {

std::optional<Document> ReadDocumentWith(SqliteStore::Connection& db, const std::string& userId) {
    auto statement = db.Prepare(
        "SELECT name, score, boss, coin, ship0, ship1, ship2, ship3, ship4, ship5 FROM documents WHERE "
        "user_id = ?1");
    db.BindText(statement, 1, userId);
    if (!db.Step(statement)) {
        return std::nullopt;
    }
    Document document;
    document.name = ColumnText(statement, 0);
    document.score = ColumnInt(statement, 1);
    document.boss = ColumnInt(statement, 2);
    document.coin = ColumnInt(statement, 3);
    for (int i = 0; i < Document::ShipCount; ++i) {
        document.ship[i] = ColumnInt(statement, 4 + i);
    }
    // Callers go on to write on this connection, so the read is ended here. Without a row the step
    // had already run to its end.
    sqlite3_reset(statement);
    return document;
}

// Within the caller's transaction: replaces the document, `old` being what it replaces, and
// moves the counts of the ranking with its values.
void WriteDocumentWith(SqliteStore::Connection& db, const std::string& userId,
                       const std::optional<Document>& old, const Document& document, int64_t now) {
    // `old` must have been read in this same transaction: counts are moved away from its values,
    // and a stale one would take the player off a value that is no longer theirs.
    std::optional<int32_t> oldScore = old ? old->score : std::nullopt;
    std::optional<int32_t> oldBoss = old ? old->boss : std::nullopt;
    auto statement = db.Prepare(UpsertDocumentSql);
    db.BindText(statement, 1, userId);
    if (document.name) {
        db.BindText(statement, 2, *document.name);
    }
    db.BindOptional(statement, 3, document.score);
    db.BindOptional(statement, 4, document.boss);
    db.BindOptional(statement, 5, document.coin);
    for (int i = 0; i < Document::ShipCount; ++i) {
        // Ships take parameters 6 to 11 and the time is 12, so ShipCount has to stay in step with
        // UpsertDocumentSql.
        db.BindOptional(statement, 6 + i, document.ship[i]);
    }
    db.BindInt(statement, 12, now);
    db.Step(statement);
    int64_t seq = 0;
    for (auto field : {RankingField::Score, RankingField::Boss}) {
        bool isScore = field == RankingField::Score;
        // Each pair is a value and the change to its count. It goes into rank_counts, for a server
        // that reads everything, and into rank_changes, for one that catches up, so the two agree
        // at each number.
        for (const auto& [value, delta] :
             RankIndex::Move(isScore ? oldScore : oldBoss, isScore ? document.score : document.boss)) {
            // The number is taken at the first actual change, so a save that moves no count uses
            // none. Score and boss changes of one write share it, which the key (seq, field,
            // value) allows.
            if (seq == 0) {
                auto next = db.Prepare(NextRankSeqSql);
                db.Step(next);
                seq = sqlite3_column_int64(next, 0);
                sqlite3_reset(next);
            }
            auto move = db.Prepare(MoveCountSql);
            db.BindInt(move, 1, RankIndex::FieldId(field));
            db.BindInt(move, 2, value);
            db.BindInt(move, 3, delta);
            db.Step(move);
            auto log = db.Prepare(LogRankChangeSql);
            db.BindInt(log, 1, seq);
            db.BindInt(log, 2, RankIndex::FieldId(field));
            db.BindInt(log, 3, value);
            db.BindInt(log, 4, delta);
            db.Step(log);
        }
    }
    // Trimming only at multiples of TrimEvery spares the other writes its cost. If KeptChanges
    // were 1000, write number 5000 would delete up to 4000 and leave 4001 to 5000. A server
    // further behind can no longer catch up from the log.
    if (seq > 0 && seq % RankIndex::TrimEvery == 0) {
        auto trim = db.Prepare(TrimRankChangesSql);
        db.BindInt(trim, 1, seq - RankIndex::KeptChanges);
        db.Step(trim);
    }
}

}  // namespace

std::optional<Document> SqliteStore::ReadDocument(const std::string& userId) {
    auto db = Reader();
    return ReadDocumentWith(*db, userId);
}

void SqliteStore::WriteDocument(const std::string& userId, const Document& document, int64_t now) {
    auto db = Writer();
    Transaction transaction(*db);
    // The old document is read under the write lock that BEGIN IMMEDIATE took, so no other write
    // can come between reading and replacing it.
    WriteDocumentWith(*db, userId, ReadDocumentWith(*db, userId), document, now);
    transaction.Commit();
}

Document SqliteStore::WriteDocumentKeepingValues(const std::string& userId, const Document& document,
                                                 int64_t now) {
    auto db = Writer();
    Transaction transaction(*db);
    auto old = ReadDocumentWith(*db, userId);
    // The incoming score and boss are ignored: a 900 sent over a stored 500 stays 500. With
    // nothing stored they become 0, not missing. The caller gets back what was written.
    Document kept = document;
    kept.score = old && old->score ? *old->score : 0;
    kept.boss = old && old->boss ? *old->boss : 0;
    WriteDocumentWith(*db, userId, old, kept, now);
    transaction.Commit();
    return kept;
}

namespace {

// Reads columns in the order of FindTicketSql, so the two change together. An unused ticket has
// NULL for its digest, score, boss and best, which come out as empty, 0 or false; `used` tells
// that apart from a real result of 0.
PlayTicket TicketOf(sqlite3_stmt* statement) {
    PlayTicket ticket;
    ticket.playId = ColumnText(statement, 0).value_or("");
    ticket.userId = ColumnText(statement, 1).value_or("");
    ticket.seed = ColumnInt(statement, 2).value_or(0);
    ticket.issuedAt = sqlite3_column_int64(statement, 3);
    ticket.expiresAt = sqlite3_column_int64(statement, 4);
    ticket.used = sqlite3_column_type(statement, 5) != SQLITE_NULL;
    ticket.recordDigest = ColumnText(statement, 6).value_or("");
    ticket.score = ColumnInt(statement, 7).value_or(0);
    ticket.boss = ColumnInt(statement, 8).value_or(0);
    ticket.best = ColumnInt(statement, 9).value_or(0) != 0;
    return ticket;
}

const char* const FindTicketSql =
    "SELECT play_id, user_id, seed, issued_at, expires_at, used_at, record_digest, score, boss, best "
    "FROM play_tickets WHERE play_id = ?1";

}  // namespace

// Gives false when the player already has maxOpen unused, unexpired tickets. Counting and
// inserting share one write transaction, so two requests at once cannot both take the last free
// slot.
bool SqliteStore::IssueTicket(const PlayTicket& ticket, int maxOpen) {
    auto db = Writer();
    Transaction transaction(*db);
    // Tickets long past their time answer nothing any more: they go as the player asks for more.
    auto prune = db->Prepare("DELETE FROM play_tickets WHERE user_id = ?1 AND expires_at < ?2");
    db->BindText(prune, 1, ticket.userId);
    // The cut-off lies one ticket lifetime before the new issue. Issued at 1000 and expiring at
    // 1600, it is 1000 - 600 = 400: a ticket that expired at 399 goes, one that expired at 400
    // stays.
    db->BindInt(prune, 2, ticket.issuedAt - (ticket.expiresAt - ticket.issuedAt));
    db->Step(prune);
    auto open = db->Prepare(
        "SELECT count(*) FROM play_tickets WHERE user_id = ?1 AND used_at IS NULL AND expires_at > ?2");
    db->BindText(open, 1, ticket.userId);
    db->BindInt(open, 2, ticket.issuedAt);
    db->Step(open);
    const int64_t count = sqlite3_column_int64(open, 0);
    sqlite3_reset(open);
    // Nothing is committed on this path, so the pruning is rolled back too.
    if (count >= maxOpen) return false;
    auto insert = db->Prepare(
        "INSERT INTO play_tickets (play_id, user_id, seed, issued_at, expires_at) VALUES (?1, ?2, ?3, ?4, "
        "?5)");
    db->BindText(insert, 1, ticket.playId);
    db->BindText(insert, 2, ticket.userId);
    db->BindInt(insert, 3, ticket.seed);
    db->BindInt(insert, 4, ticket.issuedAt);
    db->BindInt(insert, 5, ticket.expiresAt);
    db->Step(insert);
    transaction.Commit();
    return true;
}

std::optional<PlayTicket> SqliteStore::FindTicket(const std::string& playId) {
    auto db = Reader();
    auto statement = db->Prepare(FindTicketSql);
    db->BindText(statement, 1, playId);
    if (!db->Step(statement)) return std::nullopt;
    return TicketOf(statement);
}

// Redeems a ticket once: marks it used with the result, raises the player's document and keeps the
// play if it is the best, in one transaction. An unknown ticket, another player's or a used one
// gives nothing and changes nothing.
std::optional<PlayOutcome> SqliteStore::UseTicket(const std::string& playId, const std::string& userId,
                                                  const std::string& digest, int32_t score, int32_t boss,
                                                  const std::string& record, const std::string& replayId,
                                                  int64_t now) {
    auto db = Writer();
    Transaction transaction(*db);
    auto old = ReadDocumentWith(*db, userId);
    const int32_t oldScore = old && old->score ? *old->score : 0;
    const int32_t oldBoss = old && old->boss ? *old->boss : 0;
    // Score and boss are raised separately, and only a strictly higher score makes the play the
    // best. With 900 and 3 stored, a play of 850 and 5 gives 900 and 5 with best false: the
    // document changes, the kept play does not.
    PlayOutcome outcome{std::max(oldScore, score), std::max(oldBoss, boss), score > oldScore, std::nullopt};
    auto use = db->Prepare(
        "UPDATE play_tickets SET used_at = ?3, record_digest = ?4, score = ?5, boss = ?6, best = ?7 "
        "WHERE play_id = ?1 AND user_id = ?2 AND used_at IS NULL");
    db->BindText(use, 1, playId);
    db->BindText(use, 2, userId);
    db->BindInt(use, 3, now);
    db->BindText(use, 4, digest);
    db->BindInt(use, 5, score);
    db->BindInt(use, 6, boss);
    db->BindInt(use, 7, outcome.best ? 1 : 0);
    db->Step(use);
    // The condition in the UPDATE decides, so of two calls for one ticket a single one gets past
    // this line.
    if (db->Changes() != 1) return std::nullopt;
    // A player without a document gets one even for a play of 0 and 0. Otherwise, when nothing
    // rises, the write is skipped and updated_at stays.
    if (outcome.score != oldScore || outcome.boss != oldBoss || !old) {
        // Starting from the old document keeps the name, coin and ships, which the upsert would
        // otherwise overwrite with NULL.
        Document raised = old.value_or(Document{});
        raised.score = outcome.score;
        raised.boss = outcome.boss;
        WriteDocumentWith(*db, userId, old, raised, now);
    }
    if (outcome.best) {
        // One play is kept for each player. Replacing it also replaces replay_id, so the former id
        // finds nothing in ReadReplay any more. Score and boss here are this play's own, while the
        // document's boss may come from another play.
        auto keep = db->Prepare(
            "INSERT INTO best_plays (user_id, replay_id, record, score, boss, played_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (user_id) DO UPDATE SET replay_id = "
            "excluded.replay_id, "
            "record = excluded.record, score = excluded.score, boss = excluded.boss, "
            "played_at = excluded.played_at");
        db->BindText(keep, 1, userId);
        db->BindText(keep, 2, replayId);
        db->Check(
            sqlite3_bind_blob(keep, 3, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT));
        db->BindInt(keep, 4, score);
        db->BindInt(keep, 5, boss);
        db->BindInt(keep, 6, now);
        db->Step(keep);
        outcome.replayId = replayId;
    } else {
        // The outcome names the play kept earlier, or nothing when there is none.
        auto kept = db->Prepare("SELECT replay_id FROM best_plays WHERE user_id = ?1");
        db->BindText(kept, 1, userId);
        if (db->Step(kept)) outcome.replayId = ColumnText(kept, 0);
        sqlite3_reset(kept);
    }
    transaction.Commit();
    return outcome;
}

std::optional<std::string> SqliteStore::BestReplayId(const std::string& userId) {
    auto db = Reader();
    auto statement = db->Prepare("SELECT replay_id FROM best_plays WHERE user_id = ?1");
    db->BindText(statement, 1, userId);
    if (!db->Step(statement)) return std::nullopt;
    return ColumnText(statement, 0);
}

std::optional<std::string> SqliteStore::ReadReplay(const std::string& replayId) {
    auto db = Reader();
    auto statement = db->Prepare("SELECT record FROM best_plays WHERE replay_id = ?1");
    db->BindText(statement, 1, replayId);
    if (!db->Step(statement)) return std::nullopt;
    // SQLite gives a null pointer for a zero-length blob, hence the empty literal in its place.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
}

std::vector<RankingEntry> SqliteStore::Ranking(RankingField field, int limit) {
    auto db = Reader();
    auto statement = db->Prepare(RankingSql(field));
    db->BindInt(statement, 1, limit);
    std::vector<RankingEntry> entries;
    // The limit must not be negative: as a size_t it would become enormous, and reserve would
    // throw.
    entries.reserve(static_cast<size_t>(limit));
    while (db->Step(statement)) {
        entries.push_back({ColumnText(statement, 0).value_or(""), ColumnText(statement, 1).value_or(""),
                           ColumnInt(statement, 2).value_or(0), ColumnInt(statement, 3).value_or(0),
                           ColumnText(statement, 4)});
    }
    return entries;
}

namespace {

// A point is the number of the latest write of counts.
RankIndex::Reader IndexReader(SqliteStore::Connection& db, std::function<void()> own = {}) {
    // Three functions for the index: the changes since a point, all counts with their point, and
    // the caller's own read. They hold the connection by reference, so the result must not outlive
    // the lease.
    return {
        [&db, own](const std::string& point, bool withOwn) -> std::optional<RankIndex::Changes> {
            // Inside a transaction this first read fixes the snapshot that the changes below then
            // come from.
            if (withOwn && own) own();
            int64_t after = 0;
            auto [end, error] = std::from_chars(point.data(), point.data() + point.size(), after);
            // The whole text must be a number: an empty point, or one like 12x, gives nothing.
            if (error != std::errc() || end != point.data() + point.size()) return std::nullopt;
            std::vector<RankChange> changes;
            int64_t seq = 0;
            auto statement = db.Prepare(RankChangesSql);
            db.BindInt(statement, 1, after);
            while (db.Step(statement)) {
                RankChange change{sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 1),
                                  static_cast<int32_t>(sqlite3_column_int64(statement, 2)),
                                  sqlite3_column_int64(statement, 3)};
                // The row with field -1 brings the current number and is told by its mark, not its
                // position, since UNION ALL promises no order. With `after` at 40 and the number
                // at 42, the other rows are those of 41 and 42.
                if (change.field < 0) {
                    seq = change.seq;
                } else {
                    changes.push_back(change);
                }
            }
            sqlite3_reset(statement);
            if (!RankIndex::Follows(changes, after, seq)) return std::nullopt;
            return RankIndex::Changes{std::to_string(seq), std::move(changes)};
        },
        [&db] {
            RankIndex::Everything read;
            auto statement = db.Prepare(RankCountsSql);
            while (db.Step(statement)) {
                int field = sqlite3_column_int(statement, 0);
                if (field < 0) {
                    // The point and the counts come from one statement, so the changes numbered
                    // above this point are exactly those that the counts lack.
                    read.point = std::to_string(sqlite3_column_int64(statement, 1));
                } else {
                    read.counts.push_back({0, field, static_cast<int32_t>(sqlite3_column_int64(statement, 1)),
                                           sqlite3_column_int64(statement, 2)});
                }
            }
            sqlite3_reset(statement);
            return read;
        },
        own};
}

}  // namespace

std::optional<RankingPlace> SqliteStore::Place(RankingField field, const std::string& userId) {
    auto db = Reader();
    auto statement = db->Prepare(PlaceSql(field));
    db->BindText(statement, 1, userId);
    if (!db->Step(statement)) {
        return std::nullopt;
    }
    int32_t value = ColumnInt(statement, 0).value_or(0);
    // Ended first, so that the index reads from a new snapshot and not from the one this statement
    // held open.
    sqlite3_reset(statement);
    return RankingPlace{value, index_.Above(field, value, IndexReader(*db))};
}

int64_t SqliteStore::CountAbove(RankingField field, int64_t value) {
    auto db = Reader();
    return index_.Above(field, value, IndexReader(*db));
}

TokenRead SqliteStore::ReadForToken(const std::string& tokenHash, RankingField field,
                                    std::optional<int64_t> above, bool mayWait) {
    // An answer with `done` false means that nothing was found out. An unknown token is different:
    // a finished read without a userId.
    const TokenRead notDone{.done = false, .userId = {}, .place = {}, .count = 0};
    // A caller that must not wait does not open a connection either.
    std::optional<Lease> db = mayWait ? std::optional<Lease>(Reader()) : IdleReader();
    if (!db) return notDone;
    Connection& connection = **db;
    TokenRead read;
    std::optional<int32_t> value;
    // Handed to the index, which runs it as part of its own reading, so that the token and the
    // changes come from one snapshot. It fills `read` and `value` for the callback and the result
    // below.
    auto own = [&] {
        // A count needs only the token's player.
        auto statement = connection.Prepare(above ? "SELECT user_id, NULL FROM users WHERE token_hash = ?1"
                                                  : TokenPlaceSql(field));
        connection.BindText(statement, 1, tokenHash);
        if (connection.Step(statement)) {
            read.userId = ColumnText(statement, 0);
            value = ColumnInt(statement, 1);
        }
        sqlite3_reset(statement);
    };
    // Restores the waiting for locks on each way out, exceptions included. Declared after the
    // lease, it runs before the connection goes back to the pool, where the next borrower counts
    // on the full wait.
    struct Waits {
        Connection& connection;
        bool wait;
        ~Waits() {
            if (!wait) connection.WaitForLocks(true);
        }
    } waits{connection, mayWait};
    if (!mayWait) connection.WaitForLocks(false);
    try {
        // The token, the value and the changes in one snapshot: one lock of the log, not three.
        Transaction transaction(connection, Transaction::Read);
        auto answer = index_.Above(
            field,
            [&]() -> std::optional<int64_t> {
                // Nothing means that there is no value to count above: the token is unknown, or no
                // `above` was given and the player has no positive value.
                if (!read.userId) return std::nullopt;
                if (above) return *above;
                if (value) return *value;
                return std::nullopt;
            },
            IndexReader(connection, own), mayWait);
        transaction.Commit();
        if (!answer.done) return notDone;
        // Only one of count and place is filled. A known player without a positive value gets a
        // userId and no place.
        if (above) {
            read.count = answer.above;
        } else if (read.userId && value) {
            read.place = RankingPlace{*value, answer.above};
        }
        return read;
    } catch (const BusyError&) {
        // Busy is an answer for a caller that must not wait, and an error for one that already
        // waited the full timeout. Other store errors pass through either way.
        if (!mayWait) return notDone;
        throw;
    }
}

TokenRead SqliteStore::PlaceOfToken(const std::string& tokenHash, RankingField field, bool mayWait) {
    return ReadForToken(tokenHash, field, std::nullopt, mayWait);
}

TokenRead SqliteStore::CountForToken(const std::string& tokenHash, RankingField field, int64_t above,
                                     bool mayWait) {
    return ReadForToken(tokenHash, field, above, mayWait);
}

std::map<std::string, std::string> SqliteStore::ConfigValues() {
    auto db = Reader();
    auto statement = db->Prepare("SELECT key, value FROM config");
    std::map<std::string, std::string> values;
    while (db->Step(statement)) {
        values[ColumnText(statement, 0).value_or("")] = ColumnText(statement, 1).value_or("");
    }
    return values;
}

void SqliteStore::SetConfig(const std::string& key, const std::string& value, int64_t now) {
    auto db = Writer();
    auto statement = db->Prepare(
        "INSERT INTO config (key, value, updated_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    db->BindText(statement, 1, key);
    db->BindText(statement, 2, value);
    db->BindInt(statement, 3, now);
    db->Step(statement);
}

// The batch is stored whole or not at all: an error at one event undoes those before it. Only new
// events are counted, so sending the same batch of 3 again gives 0.
size_t SqliteStore::AddEvents(const std::string& userId, const std::vector<AnalyticsEvent>& events,
                              int64_t now) {
    auto db = Writer();
    Transaction transaction(*db);
    size_t added = 0;
    for (const auto& event : events) {
        auto statement = db->Prepare(
            "INSERT INTO events (uuid, user_id, kind, name, params, client_time, received_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (user_id, uuid) DO NOTHING");
        db->BindText(statement, 1, event.uuid);
        db->BindText(statement, 2, userId);
        db->BindText(statement, 3, event.kind);
        db->BindText(statement, 4, event.name);
        db->BindText(statement, 5, event.params.dump());
        if (event.time) {
            db->BindInt(statement, 6, *event.time);
        }
        db->BindInt(statement, 7, now);
        db->Step(statement);
        // DO NOTHING leaves the change count at 0, so an event stored before, or twice in the
        // batch, is not counted again.
        added += static_cast<size_t>(db->Changes());
    }
    transaction.Commit();
    return added;
}

// Streams events one by one, so they are not all held in memory. `since` is inclusive: going on
// from the last received_at gives that moment's events again. The sink runs while the read is
// open, so a slow one keeps the write-ahead log from being emptied.
void SqliteStore::ExportEvents(int64_t since, const std::function<void(const StoredEvent&)>& sink) {
    auto db = Reader();
    auto statement = db->Prepare(
        "SELECT uuid, user_id, kind, name, params, client_time, received_at FROM events "
        "WHERE received_at >= ?1 ORDER BY received_at, uuid");
    db->BindInt(statement, 1, since);
    while (db->Step(statement)) {
        StoredEvent stored;
        stored.event.uuid = ColumnText(statement, 0).value_or("");
        stored.userId = ColumnText(statement, 1).value_or("");
        stored.event.kind = ColumnText(statement, 2).value_or("");
        stored.event.name = ColumnText(statement, 3).value_or("");
        // Parsing is told not to throw: text that is not JSON gives a discarded value, and the
        // export goes on.
        stored.event.params = nlohmann::json::parse(ColumnText(statement, 4).value_or("{}"), nullptr, false);
        if (sqlite3_column_type(statement, 5) != SQLITE_NULL) {
            stored.event.time = sqlite3_column_int64(statement, 5);
        }
        stored.receivedAt = sqlite3_column_int64(statement, 6);
        sink(stored);
    }
}

void SqliteStore::Ping() {
    auto db = Reader();
    auto statement = db->Prepare("SELECT 1");
    db->Step(statement);
}

// Limits the file's size in pages; 0 or less lifts the limit. The setting belongs to the
// connection and is not stored in the file, so it is made on the writer, and again after each
// start. A write past it fails with SQLITE_FULL, which Throw turns into StoreFullError.
void SqliteStore::CapPages(int64_t pages) {
    auto db = Writer();
    // SQLite keeps the cap at least at the current size; its own largest is the default.
    const int64_t cap = pages > 0 ? pages : 4294967294;
    db->Execute(fmt::format("PRAGMA max_page_count = {}", cap).c_str());
}

void SqliteStore::Backup(const std::filesystem::path& to) {
    // exists follows links, so a link that points nowhere would pass as free; is_symlink catches
    // it.
    if (std::filesystem::exists(to) || std::filesystem::is_symlink(to)) {
        throw StoreError(fmt::format("backup: {} exists already; give a new file", to.string()));
    }
    // Written beside the target and renamed into place once whole: a failed copy leaves nothing
    // that looks like a backup.
    auto partial = to;
    partial += ".partial";
    std::filesystem::remove(partial);
    // Created before SQLite opens it: O_EXCL and O_NOFOLLOW make sure that the file is new and not
    // a link, and 0600 lets only its owner read the copy.
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw StoreError(fmt::format("backup: cannot create {}: {}", partial.string(), std::strerror(errno)));
    }
    ::close(fd);
    sqlite3* target = nullptr;
    // Closes the copy, removes the partial file and throws, so nothing after a call to it runs.
    // Closing a null target does nothing.
    auto fail = [&](const std::string& why) {
        sqlite3_close(target);
        std::filesystem::remove(partial);
        throw StoreError(fmt::format("backup to {}: {}", to.string(), why));
    };
    if (sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail(target ? sqlite3_errmsg(target) : "out of memory");
    }
    auto source = Reader();
    // The source is a pooled reader, so the writer's mutex stays free during the copy. A write
    // from another connection between two steps makes SQLite start over, so the result is one
    // consistent state.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source->Handle(), "main");
    if (!backup) fail(sqlite3_errmsg(target));
    int code = SQLITE_OK;
    do {
        // A few pages at a time, so that the server's writer is never held up for long.
        code = sqlite3_backup_step(backup, 256);
        // Both codes mean that a lock is held for now, so the same step is tried again after 10
        // ms. Other errors end the loop.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) sqlite3_sleep(10);
    } while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED);
    // Finished whatever the outcome, since the target cannot be closed while a backup still uses
    // it.
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) fail(sqlite3_errstr(code));
    if (sqlite3_close(target) != SQLITE_OK) {
        target = nullptr;
        fail("cannot close the copy");
    }
    target = nullptr;
    std::error_code renamed;
    // The error_code form does not throw, so a failed rename also goes through fail and the
    // partial file is removed.
    std::filesystem::rename(partial, to, renamed);
    if (renamed) fail(renamed.message());
}

}  // namespace tovira::server
