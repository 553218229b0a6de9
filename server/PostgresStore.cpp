/*
 * Keeps players, their documents, rankings, play tickets, best plays, settings and events in
 * PostgreSQL through libpq. A call borrows a connection from a pool guarded by a mutex, runs named
 * prepared statements on it, and gives it back when the lease ends. Work that must hold together
 * runs in a transaction that rolls back unless committed, and changes to one player's document or
 * tickets first lock that player's row. A document write also logs how it moves the ranking
 * counts; places are then answered from the in-memory index, which reads that log through
 * callbacks on the caller's connection. Migrate has to run before the other calls, since it
 * creates the tables they use.
 */
#include "server/PostgresStore.h"

#include "server/RankIndex.h"

#include <libpq-fe.h>

#include <fmt/format.h>

#include <charconv>
#include <unordered_set>
#include <utility>

namespace tovira::server {

namespace {

// The SQL may hold several statements, as it is run by Exec and not prepared. Versions must ascend
// through the list, because Migrate takes the last entry's version as the newest one known.
struct Migration {
    int version;
    const char* sql;
};

// Numbered schema changes, applied in order under an advisory lock, so that several servers
// starting together apply each once; a released change is never edited.
const std::vector<Migration> Migrations = {
    {1, R"sql(
        CREATE TABLE users (
            user_id TEXT PRIMARY KEY,
            token_hash TEXT UNIQUE,
            created_at BIGINT NOT NULL
        );
        CREATE TABLE documents (
            user_id TEXT PRIMARY KEY REFERENCES users(user_id),
            name TEXT, score INTEGER, boss INTEGER, coin INTEGER,
            ship0 INTEGER, ship1 INTEGER, ship2 INTEGER, ship3 INTEGER, ship4 INTEGER, ship5 INTEGER,
            score_since BIGINT NOT NULL,
            boss_since BIGINT NOT NULL,
            updated_at BIGINT NOT NULL
        );
        CREATE INDEX documents_by_score ON documents(score DESC, score_since, user_id) WHERE score > 0;
        CREATE INDEX documents_by_boss ON documents(boss DESC, boss_since, user_id) WHERE boss > 0;
        CREATE TABLE config (
            key TEXT PRIMARY KEY,
            value TEXT NOT NULL,
            updated_at BIGINT NOT NULL
        );
        CREATE TABLE events (
            uuid TEXT PRIMARY KEY,
            user_id TEXT NOT NULL,
            kind TEXT NOT NULL,
            name TEXT NOT NULL,
            params TEXT NOT NULL,
            client_time BIGINT,
            received_at BIGINT NOT NULL
        );
        CREATE INDEX events_by_received ON events(received_at, uuid);
    )sql"},
    // The ranking reads its columns from the index alone, without a lookup per row.
    {2, R"sql(
        DROP INDEX documents_by_score;
        DROP INDEX documents_by_boss;
        CREATE INDEX documents_ranked_by_score ON documents(score DESC, score_since, user_id) INCLUDE (name, boss)
            WHERE score > 0;
        CREATE INDEX documents_ranked_by_boss ON documents(boss DESC, boss_since, user_id) INCLUDE (name, score)
            WHERE boss > 0;
    )sql"},
    // How many players hold each value, as a Fenwick tree, filled from the documents already
    // there: each value's count climbs to every node above it. Replaced by the next change.
    {3, R"sql(
        CREATE TABLE rank_tree (
            field SMALLINT NOT NULL,
            node BIGINT NOT NULL,
            players BIGINT NOT NULL,
            PRIMARY KEY (field, node)
        );
        WITH RECURSIVE up(field, node, players) AS (
            SELECT field, node, players FROM (
                SELECT 0::smallint AS field, score::bigint + 1 AS node, count(*) AS players
                    FROM documents WHERE score >= 0 GROUP BY score
                UNION ALL
                SELECT 1::smallint, boss::bigint + 1, count(*) FROM documents WHERE boss >= 0 GROUP BY boss) AS start
            UNION ALL
            SELECT field, node + (node & -node), players FROM up WHERE node + (node & -node) <= 2147483648)
        INSERT INTO rank_tree (field, node, players)
            SELECT field, node, sum(players) FROM up GROUP BY field, node;
    )sql"},
    // An event's uuid is unique for its player only: another player's event with the same
    // uuid is another event, not a retry.
    {4, R"sql(
        ALTER TABLE events DROP CONSTRAINT events_pkey;
        ALTER TABLE events ADD PRIMARY KEY (user_id, uuid);
    )sql"},
    // How many players hold each value, and a log of the latest changes to it, each with its
    // transaction's id: each server keeps the counts in memory and reads only the changes
    // committed since its last snapshot (see RankIndex). A write only adds to the log, so no
    // row is taken in turn by writers; the log is folded into the counts now and then.
    {5, R"sql(
        DROP TABLE IF EXISTS rank_tree;
        CREATE TABLE rank_counts (
            field SMALLINT NOT NULL,
            value INTEGER NOT NULL,
            players BIGINT NOT NULL,
            PRIMARY KEY (field, value)
        );
        INSERT INTO rank_counts (field, value, players)
            SELECT 0, score, count(*) FROM documents WHERE score >= 0 GROUP BY score
            UNION ALL
            SELECT 1, boss, count(*) FROM documents WHERE boss >= 0 GROUP BY boss;
        CREATE TABLE rank_changes (
            xid XID8 NOT NULL,
            field SMALLINT NOT NULL,
            value INTEGER NOT NULL,
            delta BIGINT NOT NULL
        );
        CREATE INDEX rank_changes_by_xid ON rank_changes (xid);
        -- The changes of transactions below this id are gone.
        CREATE TABLE rank_trimmed (only_row BOOLEAN PRIMARY KEY CHECK (only_row), below BIGINT NOT NULL);
        INSERT INTO rank_trimmed (only_row, below) VALUES (true, 0);
    )sql"},
    // Tickets for plays that the server verifies, and each player's best verified play.
    {6, R"sql(
        CREATE TABLE play_tickets (
            play_id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(user_id),
            seed INTEGER NOT NULL,
            issued_at BIGINT NOT NULL,
            expires_at BIGINT NOT NULL,
            used_at BIGINT,
            record_digest TEXT,
            score INTEGER,
            boss INTEGER,
            best BOOLEAN
        );
        CREATE INDEX play_tickets_by_player ON play_tickets(user_id, expires_at);
        CREATE TABLE best_plays (
            user_id TEXT PRIMARY KEY REFERENCES users(user_id),
            replay_id TEXT NOT NULL UNIQUE,
            record BYTEA NOT NULL,
            score INTEGER NOT NULL,
            boss INTEGER NOT NULL,
            played_at BIGINT NOT NULL
        );
    )sql"},
};

// Changing this number would let a server with the new one migrate at the same time as a server
// with the old one.
constexpr int64_t MigrationLockKey = 0x546f76697261;  // any fixed number shared by all servers

// The name is the key under which a connection remembers what it has prepared. Two statements must
// not share a name: the second would run the first one's SQL on a connection that prepared that
// one.
struct Statement {
    const char* name;
    const char* sql;
};

// A user id or token hash already in the table breaks a constraint, so the insert fails and
// reaches the caller as a StoreError.
const Statement CreateUserSql{"create_user",
                              "INSERT INTO users (user_id, token_hash, created_at) VALUES ($1, $2, $3)"};
const Statement FindUserSql{"find_user", "SELECT user_id FROM users WHERE token_hash = $1"};
// The row is found by the old hash itself, so of two rotations from the same token just one finds
// it; the other changes no row.
const Statement RotateSql{"rotate", "UPDATE users SET token_hash = $2 WHERE token_hash = $1"};
// The player and the document stay; only the way in is removed. The UNIQUE column takes any number
// of NULLs, and a NULL equals no hash in a lookup.
const Statement RevokeSql{"revoke", "UPDATE users SET token_hash = NULL WHERE token_hash = $1"};
// ReadDocumentWith reads these columns by position, so their order here and the indexes there must
// change together.
const Statement ReadDocumentSql{"read_document",
                                "SELECT name, score, boss, coin, ship0, ship1, ship2, ship3, ship4, ship5 "
                                "FROM documents WHERE user_id = $1"};
// The one time in $12 fills all three time columns. On a rewrite, score_since and boss_since move
// only if their value changed, because the ranking puts the earlier time first among equals. For
// example, a score of 500 set at 100 and sent again at 200 keeps 100, while a score of 600 sent at
// 300 gets 300. IS NOT DISTINCT FROM makes two NULLs count as equal, where a plain = would give
// NULL and reset the time.
const Statement WriteDocumentSql{"write_document", R"sql(
    INSERT INTO documents (user_id, name, score, boss, coin, ship0, ship1, ship2, ship3, ship4, ship5,
                           score_since, boss_since, updated_at)
    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $12, $12)
    ON CONFLICT (user_id) DO UPDATE SET
        name = excluded.name, score = excluded.score, boss = excluded.boss, coin = excluded.coin,
        ship0 = excluded.ship0, ship1 = excluded.ship1, ship2 = excluded.ship2,
        ship3 = excluded.ship3, ship4 = excluded.ship4, ship5 = excluded.ship5,
        score_since = CASE WHEN documents.score IS NOT DISTINCT FROM excluded.score
                           THEN documents.score_since ELSE excluded.score_since END,
        boss_since = CASE WHEN documents.boss IS NOT DISTINCT FROM excluded.boss
                          THEN documents.boss_since ELSE excluded.boss_since END,
        updated_at = excluded.updated_at
)sql"};
// The column names come from these statements only, never from a request.
// The ranked rows come first, then the kept best play of each of those only.
const Statement RankingScoreSql{
    "ranking_score",
    "SELECT d.user_id, d.name, d.score, d.boss, b.replay_id FROM (SELECT user_id, name, score, boss, "
    "score_since FROM documents WHERE score > 0 ORDER BY score DESC, score_since, user_id LIMIT $1) d "
    "LEFT JOIN best_plays b ON b.user_id = d.user_id ORDER BY d.score DESC, d.score_since, d.user_id"};
// The limit sits in the inner query, so the join looks up replays for the listed players only. The
// outer ORDER BY repeats the inner order, since a join does not promise to keep it. A player
// without a kept play still appears, with a NULL replay_id.
const Statement RankingBossSql{
    "ranking_boss",
    "SELECT d.user_id, d.name, d.score, d.boss, b.replay_id FROM (SELECT user_id, name, score, boss, "
    "boss_since FROM documents WHERE boss > 0 ORDER BY boss DESC, boss_since, user_id LIMIT $1) d "
    "LEFT JOIN best_plays b ON b.user_id = d.user_id ORDER BY d.boss DESC, d.boss_since, d.user_id"};
const Statement PruneTicketsSql{"prune_tickets",
                                "DELETE FROM play_tickets WHERE user_id = $1 AND expires_at < $2"};
// A ticket is open while it is unused and its expiry lies after the given time; at the very second
// of expiry it no longer counts.
const Statement OpenTicketsSql{
    "open_tickets",
    "SELECT count(*) FROM play_tickets WHERE user_id = $1 AND used_at IS NULL AND expires_at > $2"};
const Statement InsertTicketSql{
    "insert_ticket",
    "INSERT INTO play_tickets (play_id, user_id, seed, issued_at, expires_at) VALUES ($1, $2, $3, $4, $5)"};
const Statement FindTicketSql{
    "find_ticket",
    "SELECT play_id, user_id, seed, issued_at, expires_at, used_at, record_digest, score, boss, best "
    "FROM play_tickets WHERE play_id = $1"};
// The used_at IS NULL condition makes a ticket good for one use: when two requests race, the
// second waits for the row, finds it used and changes nothing. The caller learns this from the
// number of rows affected.
const Statement UseTicketSql{
    "use_ticket",
    "UPDATE play_tickets SET used_at = $3, record_digest = $4, score = $5, boss = $6, best = $7 "
    "WHERE play_id = $1 AND user_id = $2 AND used_at IS NULL"};
// A player has one row here, so a better play replaces the older record together with its replay
// id, and the older id then finds nothing. The record travels as hex because Run sends parameters
// as text, which cannot carry zero bytes.
const Statement KeepBestSql{
    "keep_best",
    "INSERT INTO best_plays (user_id, replay_id, record, score, boss, played_at) "
    "VALUES ($1, $2, decode($3, 'hex'), $4, $5, $6) ON CONFLICT (user_id) DO UPDATE SET "
    "replay_id = excluded.replay_id, record = excluded.record, score = excluded.score, boss = excluded.boss, "
    "played_at = excluded.played_at"};
const Statement BestReplayIdSql{"best_replay_id", "SELECT replay_id FROM best_plays WHERE user_id = $1"};
const Statement ReadReplaySql{"read_replay",
                              "SELECT encode(record, 'hex') FROM best_plays WHERE replay_id = $1"};
// The same score > 0 condition as in the ranking, so a player whom the ranking would not list has
// no place either.
const Statement PlaceScoreSql{"place_score", "SELECT score FROM documents WHERE user_id = $1 AND score > 0"};
const Statement PlaceBossSql{"place_boss", "SELECT boss FROM documents WHERE user_id = $1 AND boss > 0"};
// Writes of one player's document take turns (the first one too, before the document exists),
// so that each reads the values the other left.
const Statement LockUserSql{"lock_user", "SELECT 1 FROM users WHERE user_id = $1 FOR NO KEY UPDATE"};
// The rows go in ascending (field, value), the order every writer locks them in: no deadlock.
// A write only adds its changes, each with its transaction's id: no row is shared by writers.
const Statement LogRankChangesSql{
    "log_rank_changes",
    "INSERT INTO rank_changes (xid, field, value, delta) "
    "SELECT pg_current_xact_id(), * FROM unnest($1::smallint[], $2::integer[], $3::bigint[])"};
// Now and then the changes of finished transactions older than the ones kept are folded into
// the counts in one transaction, and the point below which they are gone is moved up.
const Statement FoldRankChangesSql{
    "fold_rank_changes",
    "WITH horizon AS (SELECT least(greatest(pg_current_xact_id()::text::bigint - $1, 0), "
    "                            pg_snapshot_xmin(pg_current_snapshot())::text::bigint) AS below), "
    "folded AS (DELETE FROM rank_changes WHERE xid < (SELECT below FROM horizon)::text::xid8 "
    "           RETURNING field, value, delta), "
    "counted AS (INSERT INTO rank_counts (field, value, players) "
    "            SELECT field, value, sum(delta) FROM folded GROUP BY field, value ORDER BY field, value "
    "            ON CONFLICT (field, value) DO UPDATE SET players = rank_counts.players + excluded.players) "
    "UPDATE rank_trimmed SET below = greatest(rank_trimmed.below, (SELECT below FROM horizon))"};
// One statement each, so one snapshot, which is the point read. The changes since a point are
// those of the transactions it did not see; none are missing unless the log was trimmed past
// them or the database went back before it.
const Statement RankChangesSql{
    "rank_changes",
    "SELECT pg_current_snapshot()::text, "
    "    (SELECT below FROM rank_trimmed) > pg_snapshot_xmin($1::pg_snapshot)::text::bigint OR "
    "    pg_snapshot_xmax(pg_current_snapshot()) < pg_snapshot_xmin($1::pg_snapshot), "
    "    NULL::smallint, NULL::integer, NULL::bigint "
    "UNION ALL "
    "SELECT NULL, NULL, field, value, delta FROM rank_changes "
    "WHERE xid >= pg_snapshot_xmin($1::pg_snapshot) AND NOT pg_visible_in_snapshot(xid, $1::pg_snapshot)"};
// The token's player and its value; and the same beside the changes since a point, so that a
// place costs one trip to the database, not three.
std::string TokenValueSql(const char* column, const char* token) {
    // Both arguments are pasted into the SQL, so they must be fixed text: a column name and a
    // placeholder such as $1, not the token's hash itself. A known token gives one row even when
    // the player has no positive value, with NULL as the value; an unknown token gives no row.
    // Callers tell the two cases apart by this.
    return fmt::format(
        "SELECT u.user_id, (SELECT d.{0} FROM documents d WHERE d.user_id = u.user_id AND d.{0} > 0) AS "
        "value "
        "FROM users u WHERE u.token_hash = {1}",
        column, token);
}
// The first part must yield its row even for an unknown token, since that row carries the new
// point; hence the LEFT JOIN from a one-row table. Being one statement, it reads the player's
// value and the changes in the same snapshot, so the value and the counts agree. The changes are
// padded with NULLs to the same seven columns.
std::string ChangesAndTokenValueSql(const char* column) {
    return fmt::format(
        "SELECT pg_current_snapshot()::text, "
        "    (SELECT below FROM rank_trimmed) > pg_snapshot_xmin($1::pg_snapshot)::text::bigint OR "
        "    pg_snapshot_xmax(pg_current_snapshot()) < pg_snapshot_xmin($1::pg_snapshot), "
        "    NULL::smallint, NULL::integer, NULL::bigint, me.user_id, me.value "
        "FROM (SELECT 1) AS one LEFT JOIN ({}) AS me ON true "
        "UNION ALL "
        "SELECT NULL, NULL, field, value, delta, NULL, NULL FROM rank_changes "
        "WHERE xid >= pg_snapshot_xmin($1::pg_snapshot) AND NOT pg_visible_in_snapshot(xid, $1::pg_snapshot)",
        TokenValueSql(column, "$2"));
}
// These strings must stand before the statements below and live as long as they do: a Statement
// holds only the pointer from c_str(), and objects in one source file are initialized from top to
// bottom.
const std::string TokenScoreText = TokenValueSql("score", "$1");
const std::string TokenBossText = TokenValueSql("boss", "$1");
const std::string ChangesTokenScoreText = ChangesAndTokenValueSql("score");
const std::string ChangesTokenBossText = ChangesAndTokenValueSql("boss");
const Statement TokenScoreSql{"token_score", TokenScoreText.c_str()};
const Statement TokenBossSql{"token_boss", TokenBossText.c_str()};
const Statement RankChangesTokenScoreSql{"rank_changes_token_score", ChangesTokenScoreText.c_str()};
const Statement RankChangesTokenBossSql{"rank_changes_token_boss", ChangesTokenBossText.c_str()};
// Every count: the folded counts and the changes not folded yet.
const Statement RankCountsSql{
    "rank_counts",
    "SELECT pg_current_snapshot()::text, NULL::smallint, NULL::integer, NULL::bigint "
    "UNION ALL SELECT NULL, field, value, players FROM rank_counts WHERE players <> 0 "
    "UNION ALL SELECT NULL, field, value, delta FROM rank_changes"};
// An empty table has no maximum, and coalesce turns that NULL into 0, which is below every
// numbered migration.
const Statement NewestSchemaSql{"newest_schema", "SELECT coalesce(max(version), 0) FROM schema_migrations"};
const Statement ConfigValuesSql{"config_values", "SELECT key, value FROM config"};
const Statement SetConfigSql{
    "set_config",
    "INSERT INTO config (key, value, updated_at) VALUES ($1, $2, $3) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"};
// An event that the player has sent before is skipped without an error and affects 0 rows, so a
// client may send a batch again.
const Statement AddEventSql{
    "add_event",
    "INSERT INTO events (uuid, user_id, kind, name, params, client_time, received_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (user_id, uuid) DO NOTHING"};
// The uuid settles the order of events received in the same second, which keeps the order steady
// between exports, and the events_by_received index holds this same order.
const Statement ExportEventsSql{
    "export_events",
    "SELECT uuid, user_id, kind, name, params, client_time, received_at FROM events "
    "WHERE received_at >= $1 ORDER BY received_at, uuid"};
const Statement PingSql{"ping", "SELECT 1"};

// Reads the leading number and ignores what follows it. Text without a number, or a number too
// large for 64 bits, leaves the 0 set here; Result relies on this for NULL columns and for
// commands that report no row count.
int64_t ParseInt(const char* text) {
    int64_t value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

/// A parameter of a statement: text, or SQL NULL.
using Param = std::optional<std::string>;

// No value becomes SQL NULL, which keeps "not set" apart from 0 in the tables.
Param Int(std::optional<int64_t> value) { return value ? Param(std::to_string(*value)) : std::nullopt; }

}  // namespace

/// One libpq connection with the statements it has prepared.
class PostgresStore::Connection {
public:
    // Connects at once and throws StoreError when that fails, so a constructed Connection has been
    // through a successful login. The last argument of PQconnectdbParams lets the dbname entry
    // hold a whole connection string or URL.
    explicit Connection(const std::string& url) {
        // Later keywords win, so the address may set its own timeout.
        const char* keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {"3", url.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied before PQfinish frees it. The
            // destructor does not run for a constructor that throws, so the connection has to be
            // closed here.
            std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError(fmt::format("cannot connect to PostgreSQL: {}", Trim(message)));
        }
        Exec("SET client_min_messages = warning");
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Tells the state libpq last saw and sends nothing: a connection that the server dropped while
    // idle still looks good until a call on it fails.
    bool IsBroken() const { return PQstatus(conn_) != CONNECTION_OK; }

    /// A result that is cleared when it goes out of scope.
    class Result {
    public:
        // Takes ownership of the result, which may be null; PQclear accepts null.
        explicit Result(PGresult* result) : result_(result) {}
        ~Result() { PQclear(result_); }
        // The source is left with null, so the result is cleared once, by its last holder.
        Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
        Result(const Result&) = delete;
        int Rows() const { return PQntuples(result_); }
        bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
        // The length is taken from libpq instead of searching for the end of the text. A NULL
        // column reads as an empty string, so where the difference matters the caller asks IsNull
        // first.
        std::string Text(int row, int column) const {
            return std::string(PQgetvalue(result_, row, column),
                               static_cast<size_t>(PQgetlength(result_, row, column)));
        }
        // Keeps NULL apart from 0. The value is narrowed to 32 bits, so this is for INTEGER and
        // SMALLINT columns; BIGINT ones go through Int64.
        std::optional<int32_t> Int(int row, int column) const {
            if (IsNull(row, column)) return std::nullopt;
            return static_cast<int32_t>(ParseInt(PQgetvalue(result_, row, column)));
        }
        // NULL comes from libpq as empty text and so reads as 0.
        int64_t Int64(int row, int column) const { return ParseInt(PQgetvalue(result_, row, column)); }
        // The number of rows an INSERT, UPDATE or DELETE touched. ON CONFLICT DO NOTHING counts 0
        // for a skipped row, which AddEvents adds up.
        int64_t Affected() const { return ParseInt(PQcmdTuples(result_)); }

    private:
        PGresult* result_;
    };

    // Runs plain SQL without parameters. PQexec accepts several statements in one string, which
    // the migrations need and a prepared statement does not allow; the result is that of the last
    // one.
    Result Exec(const char* sql) { return Checked(PQexec(conn_, sql)); }

    // Prepares the statement on its first use on this connection, then executes it with the
    // parameters in order as $1, $2 and so on. Values go and come as text, and PostgreSQL infers
    // the parameter types from the SQL, which is why the array parameters carry explicit casts
    // there.
    Result Run(const Statement& statement, const std::vector<Param>& params) {
        if (!prepared_.contains(statement.name)) {
            Checked(PQprepare(conn_, statement.name, statement.sql, 0, nullptr));
            // Noted only after PQprepare succeeded, so a failed attempt is tried again next time.
            // The note stays right after a rollback, because a prepared statement belongs to the
            // session and not to the transaction.
            prepared_.insert(statement.name);
        }
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& param : params) {
            // A null pointer is how libpq takes SQL NULL. The other pointers lead into params,
            // which outlives the call.
            values.push_back(param ? param->c_str() : nullptr);
        }
        return Checked(PQexecPrepared(conn_, statement.name, static_cast<int>(values.size()), values.data(),
                                      nullptr, nullptr, 0));
    }

private:
    // libpq ends its messages with a newline, which would break the line they are quoted in.
    static std::string Trim(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    // Turns a failed result into an exception, with a separate type for a full disk so that
    // callers can tell it from other failures. Both commands without rows and queries with rows
    // count as success.
    Result Checked(PGresult* raw) {
        // Wrapped before the check, so that the throws below clear the result too.
        Result result(raw);
        auto status = PQresultStatus(raw);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // libpq gives null when it could not make a result at all, for example when it is out
            // of memory. PQresultStatus reports that as a fatal error, there is no SQLSTATE to
            // read, and the message comes from the connection instead.
            const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
            if (state && std::string_view(state) == "53100") {  // disk_full
                throw StoreFullError(fmt::format("PostgreSQL: {}", Trim(PQresultErrorMessage(raw))));
            }
            throw StoreError(
                fmt::format("PostgreSQL: {}", Trim(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_))));
        }
        return result;
    }

    PGconn* conn_ = nullptr;
    // Names prepared in this session. It lives and dies with the connection, so a new connection
    // starts empty and prepares again.
    std::unordered_set<std::string> prepared_;
};

/// A pooled connection held for one call; it goes back to the pool unless it broke.
class PostgresStore::Lease {
public:
    Lease(PostgresStore& store, std::unique_ptr<Connection> connection)
        : store_(store), connection_(std::move(connection)) {}
    // The moved-from lease holds no connection, so its destructor puts nothing into the pool.
    Lease(Lease&&) = default;
    // A broken connection is not put back; it closes when the member is destroyed. A Transaction
    // must be declared after its lease, so that it is destroyed first and its rollback is done
    // before another call can take the connection.
    ~Lease() {
        if (connection_ && !connection_->IsBroken()) {
            std::lock_guard guard(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
        }
    }
    Connection* operator->() const { return connection_.get(); }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> connection_;
};

namespace {

/// Rolls back unless committed.
class Transaction {
public:
    // Holds a reference to the connection, so the lease has to outlive it. BEGIN runs here, and
    // what follows on the same connection belongs to the transaction.
    explicit Transaction(PostgresStore::Connection& connection) : connection_(connection) {
        connection_.Exec("BEGIN");
    }
    ~Transaction() {
        // Reached without a commit on an early return or an exception. On a broken connection
        // there is nothing to send: PostgreSQL drops an open transaction when its session ends.
        if (!committed_ && !connection_.IsBroken()) {
            try {
                connection_.Exec("ROLLBACK");
            } catch (const StoreError&) {
                // The connection is failing; it is dropped with its transaction.
            }
        }
    }
    void Commit() {
        connection_.Exec("COMMIT");
        // Set only after COMMIT succeeded; if it throws, the destructor still tries to roll back.
        committed_ = true;
    }

private:
    PostgresStore::Connection& connection_;
    bool committed_ = false;
};

}  // namespace

// Connects right away, so a wrong address or an absent database fails at construction and not at
// the first request. The connection becomes the first one in the pool.
PostgresStore::PostgresStore(std::string url) : url_(std::move(url)) {
    idle_.push_back(std::make_unique<Connection>(url_));
}

// Defined here because destroying the idle connections needs the full Connection class.
PostgresStore::~PostgresStore() = default;

// Takes an idle connection, or opens a new one when there is none. The pool has no upper bound: it
// grows to as many connections as were in use at once. Throws StoreError when no connection can be
// had.
PostgresStore::Lease PostgresStore::Acquire() {
    {
        std::lock_guard guard(mutex_);
        if (!idle_.empty()) {
            // The most recently returned connection goes first, so under light load the same few
            // are reused with their statements already prepared.
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
        // While the database is away every connect waits for its timeout: one attempt at a time
        // is enough to see it back, and the other calls answer at once instead of each waiting.
        if (std::chrono::steady_clock::now() < retryConnectAt_) {
            throw StoreError("PostgreSQL is away (the last connection failed a moment ago)");
        }
    }
    try {
        // Opened outside the mutex, since connecting may take seconds and other calls must be able
        // to take and return connections meanwhile.
        return Lease(*this, std::make_unique<Connection>(url_));
    } catch (const StoreError&) {
        std::lock_guard guard(mutex_);
        // For the next 250 ms, calls that find no idle connection fail without trying. The time
        // counts from the failure and not from the start of the attempt, so a slow timeout does
        // not use it up.
        retryConnectAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        throw;
    }
}

// Brings the schema up to date and returns the versions applied by this call, empty when there was
// nothing to do. A server that waited for the lock finds the other's versions recorded and skips
// them. When one migration fails, those before it stay applied, and the next run goes on from
// there.
std::vector<int> PostgresStore::Migrate() {
    auto db = Acquire();
    // This lock belongs to the session and not to a transaction, so it holds across the separate
    // transactions below. It must be released on this same connection, or the connection would go
    // back to the pool still holding it.
    db->Exec(fmt::format("SELECT pg_advisory_lock({})", MigrationLockKey).c_str());
    std::vector<int> applied;
    try {
        db->Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT "
            "NOT NULL)");
        int version = static_cast<int>(db->Run(NewestSchemaSql, {}).Int64(0, 0));
        // With migrations known up to 6, a store at version 7 is refused here before any migration
        // runs.
        if (version > Migrations.back().version) {
            throw StoreError(
                fmt::format("the PostgreSQL store has schema version {}, newer than this tovira-server knows "
                            "({}): run the "
                            "newer tovira-server that wrote it, or restore a backup made for this one",
                            version, Migrations.back().version));
        }
        for (const auto& migration : Migrations) {
            // The schema change and the row that records it share one transaction, so neither can
            // be there without the other.
            Transaction transaction(*db.operator->());
            auto done = db->Run({"migration_done", "SELECT 1 FROM schema_migrations WHERE version = $1"},
                                {std::to_string(migration.version)});
            if (done.Rows() > 0) {
                // Leaves the transaction uncommitted; its destructor rolls back, which costs
                // nothing as it has only read.
                continue;
            }
            db->Exec(migration.sql);
            db->Run({"migration_record",
                     "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, extract(epoch from "
                     "now())::bigint)"},
                    {std::to_string(migration.version)});
            transaction.Commit();
            applied.push_back(migration.version);
        }
    } catch (...) {
        // By now the stack has unwound and a failed migration has been rolled back. That matters,
        // because PostgreSQL refuses further commands in a failed transaction, the unlock
        // included. A broken session needs no unlock: its locks end with it.
        if (!db->IsBroken()) {
            db->Exec(fmt::format("SELECT pg_advisory_unlock({})", MigrationLockKey).c_str());
        }
        throw;
    }
    db->Exec(fmt::format("SELECT pg_advisory_unlock({})", MigrationLockKey).c_str());
    return applied;
}

// Gives 0 when no migration is recorded. The table itself must exist, so before the first Migrate
// the query fails with StoreError.
int PostgresStore::SchemaVersion() {
    auto db = Acquire();
    auto result = db->Run({"schema_version", "SELECT coalesce(max(version), 0) FROM schema_migrations"}, {});
    return static_cast<int>(result.Int64(0, 0));
}

void PostgresStore::CreateUser(const std::string& userId, const std::string& tokenHash, int64_t now) {
    auto db = Acquire();
    db->Run(CreateUserSql, {userId, tokenHash, std::to_string(now)});
}

// The lookup is by hash; nothing is returned for an unknown, rotated or revoked token.
std::optional<std::string> PostgresStore::FindUser(const std::string& tokenHash) {
    auto db = Acquire();
    auto result = db->Run(FindUserSql, {tokenHash});
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    return result.Text(0, 0);
}

// True when the old hash was some player's current one. The column is unique, so at most one row
// can match.
bool PostgresStore::RotateToken(const std::string& oldHash, const std::string& newHash) {
    auto db = Acquire();
    return db->Run(RotateSql, {oldHash, newHash}).Affected() == 1;
}

bool PostgresStore::RevokeToken(const std::string& tokenHash) {
    auto db = Acquire();
    return db->Run(RevokeSql, {tokenHash}).Affected() == 1;
}

namespace {

// Returns nothing when the player has no document, which differs from a document whose fields are
// NULL. It takes the caller's connection so that it can read inside that caller's transaction.
std::optional<Document> ReadDocumentWith(PostgresStore::Connection& db, const std::string& userId) {
    auto result = db.Run(ReadDocumentSql, {userId});
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    Document document;
    if (!result.IsNull(0, 0)) {
        document.name = result.Text(0, 0);
    }
    document.score = result.Int(0, 1);
    document.boss = result.Int(0, 2);
    document.coin = result.Int(0, 3);
    for (int i = 0; i < Document::ShipCount; ++i) {
        // The ships follow the first four columns, so ship 0 is column 4 and ship 5 is column 9.
        // ShipCount has to match the six ship columns of the query.
        document.ship[i] = result.Int(0, 4 + i);
    }
    return document;
}

// Within the caller's transaction, with the user's row locked: replaces the document and moves
// the counts of the ranking with its values; true when it moved any.
bool WriteDocumentWith(PostgresStore::Connection& db, const std::string& userId,
                       const std::optional<Document>& old, const Document& document, int64_t now) {
    // The order must match WriteDocumentSql: five values here, the six ships as $6 to $11, and the
    // time last as $12.
    std::vector<Param> params = {userId, document.name, Int(document.score), Int(document.boss),
                                 Int(document.coin)};
    for (const auto& ship : document.ship) {
        params.push_back(Int(ship));
    }
    params.push_back(std::to_string(now));
    // The old values have to be the ones stored just before this write, read under the lock. With
    // stale ones, the logged changes would take the player away from a value already left, and the
    // counts would drift.
    std::optional<int32_t> oldScore = old ? old->score : std::nullopt;
    std::optional<int32_t> oldBoss = old ? old->boss : std::nullopt;
    db.Run(WriteDocumentSql, params);
    // Three array literals built in step, one entry in each per change, which the statement
    // unnests into rows. If Move gives (500, -1) and (700, 1) for a field, values becomes 500,700
    // and deltas becomes -1,1, with that field's id twice in fields.
    std::string fields, values, deltas;
    for (auto field : {RankingField::Score, RankingField::Boss}) {
        bool isScore = field == RankingField::Score;
        for (const auto& [value, delta] :
             RankIndex::Move(isScore ? oldScore : oldBoss, isScore ? document.score : document.boss)) {
            // The three lists grow together, so one test serves all of them.
            const char* comma = fields.empty() ? "" : ",";
            fields += fmt::format("{}{}", comma, RankIndex::FieldId(field));
            values += fmt::format("{}{}", comma, value);
            deltas += fmt::format("{}{}", comma, delta);
        }
    }
    // A write that leaves both values alone logs nothing and saves a trip to the database.
    if (!fields.empty()) {
        db.Run(LogRankChangesSql, {"{" + fields + "}", "{" + values + "}", "{" + deltas + "}"});
    }
    return !fields.empty();
}

// Writes two lower-case digits per byte: 171 gives 171 >> 4 = 10 and 171 & 15 = 11, so "ab". The
// unsigned type matters, because a negative char would index outside Digits.
std::string Hex(const std::string& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

// Reverses Hex: "ab" gives 10 * 16 + 11 = 171. It expects the lower-case digits that PostgreSQL's
// encode produces and does not check its input; an odd last digit is dropped.
std::string Unhex(const std::string& hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return out;
}

}  // namespace

std::optional<Document> PostgresStore::ReadDocument(const std::string& userId) {
    auto db = Acquire();
    return ReadDocumentWith(*db.operator->(), userId);
}

void PostgresStore::WriteDocument(const std::string& userId, const Document& document, int64_t now) {
    auto db = Acquire();
    Transaction transaction(*db.operator->());
    // For an unknown user there is no row to lock, and the write below then fails on the foreign
    // key to users.
    db->Run(LockUserSql, {userId});
    // Reading after the lock is what makes the old values current: a writer that waited here sees
    // what the one before it committed.
    const bool moved = WriteDocumentWith(*db.operator->(), userId, ReadDocumentWith(*db.operator->(), userId),
                                         document, now);
    transaction.Commit();
    // Runs after the commit, so the fold has a transaction of its own and its failure cannot undo
    // the player's write.
    if (moved) CountsMoved(*db.operator->());
}

// Folds the log once in TrimEvery calls on this store, so the cost falls on few writes and the log
// stays short without a separate job.
void PostgresStore::CountsMoved(Connection& db) {
    if (++countWrites_ % RankIndex::TrimEvery != 0) return;
    try {
        // KeptChanges counts transaction ids, not rows. Were it 1000, with the current id 5000 and
        // the oldest running transaction 4500, changes below 4000 would be folded; with the oldest
        // at 3800, only those below 3800. The log must not be trimmed past a running transaction,
        // which may still commit changes under its own id.
        db.Run(FoldRankChangesSql, {std::to_string(RankIndex::KeptChanges)});
    } catch (const StoreError&) {
        // The write is in; a later one folds the log.
    }
}

// Stores the given document except for its score and boss, which stay as the store has them, and
// returns what was stored so that the caller can show the real values. If 500 is stored and the
// document says 900, the score remains 500.
Document PostgresStore::WriteDocumentKeepingValues(const std::string& userId, const Document& document,
                                                   int64_t now) {
    auto db = Acquire();
    Transaction transaction(*db.operator->());
    db->Run(LockUserSql, {userId});
    auto old = ReadDocumentWith(*db.operator->(), userId);
    Document kept = document;
    // With no document or no value yet, 0 is stored and not the value offered.
    kept.score = old && old->score ? *old->score : 0;
    kept.boss = old && old->boss ? *old->boss : 0;
    const bool moved = WriteDocumentWith(*db.operator->(), userId, old, kept, now);
    transaction.Commit();
    if (moved) CountsMoved(*db.operator->());
    return kept;
}

// Returns false when the player already has maxOpen open tickets. The ticket's issue time serves
// as the present. Pruning waits one more lifetime after expiry: a ticket issued at 1000 and
// expiring at 1600 removes those that expired before 1000 - 600 = 400, so a recently used or
// expired one can still be found.
bool PostgresStore::IssueTicket(const PlayTicket& ticket, int maxOpen) {
    auto db = Acquire();
    Transaction transaction(*db.operator->());
    // One player's tickets are issued in turn, so that two at once cannot both pass the count.
    db->Run(LockUserSql, {ticket.userId});
    // Tickets long past their time answer nothing any more: they go as the player asks for more.
    db->Run(PruneTicketsSql,
            {ticket.userId, std::to_string(ticket.issuedAt - (ticket.expiresAt - ticket.issuedAt))});
    if (db->Run(OpenTicketsSql, {ticket.userId, std::to_string(ticket.issuedAt)}).Int64(0, 0) >= maxOpen) {
        // Leaving here rolls back, so a refusal changes nothing, the pruning included.
        return false;
    }
    db->Run(InsertTicketSql, {ticket.playId, ticket.userId, std::to_string(ticket.seed),
                              std::to_string(ticket.issuedAt), std::to_string(ticket.expiresAt)});
    transaction.Commit();
    return true;
}

// Finds a ticket whether open, used or expired; judging it is left to the caller. The digest and
// result columns are NULL until the ticket is used, and read as empty text, 0 and false.
std::optional<PlayTicket> PostgresStore::FindTicket(const std::string& playId) {
    auto db = Acquire();
    auto result = db->Run(FindTicketSql, {playId});
    if (result.Rows() == 0) return std::nullopt;
    PlayTicket ticket;
    ticket.playId = result.Text(0, 0);
    ticket.userId = result.Text(0, 1);
    ticket.seed = result.Int(0, 2).value_or(0);
    ticket.issuedAt = result.Int64(0, 3);
    ticket.expiresAt = result.Int64(0, 4);
    // There is no separate flag: a ticket counts as used once it has a time of use.
    ticket.used = !result.IsNull(0, 5);
    ticket.recordDigest = result.IsNull(0, 6) ? "" : result.Text(0, 6);
    ticket.score = result.Int(0, 7).value_or(0);
    ticket.boss = result.Int(0, 8).value_or(0);
    // Results come as text, where PostgreSQL writes a true boolean as "t".
    ticket.best = !result.IsNull(0, 9) && result.Text(0, 9) == "t";
    return ticket;
}

// Spends the ticket, raises the player's values and keeps the record if it is the best, in one
// transaction, so a failure on the way leaves the ticket unused. Returns nothing when the ticket
// is unknown, belongs to another player or was used before.
std::optional<PlayOutcome> PostgresStore::UseTicket(const std::string& playId, const std::string& userId,
                                                    const std::string& digest, int32_t score, int32_t boss,
                                                    const std::string& record, const std::string& replayId,
                                                    int64_t now) {
    auto db = Acquire();
    Transaction transaction(*db.operator->());
    db->Run(LockUserSql, {userId});
    auto old = ReadDocumentWith(*db.operator->(), userId);
    const int32_t oldScore = old && old->score ? *old->score : 0;
    const int32_t oldBoss = old && old->boss ? *old->boss : 0;
    // Score and boss are raised independently, but the score alone decides whether the play is the
    // best. With 500 and 3 stored, a play of 400 and 5 gives 500 and 5 and is not the best; a play
    // that only equals the old score is not either.
    PlayOutcome outcome{std::max(oldScore, score), std::max(oldBoss, boss), score > oldScore, std::nullopt};
    // The outcome is worked out first because it is stored with the ticket. At this point nothing
    // else has been written.
    auto used = db->Run(UseTicketSql, {playId, userId, std::to_string(now), digest, std::to_string(score),
                                       std::to_string(boss), outcome.best ? "true" : "false"});
    if (used.Affected() != 1) return std::nullopt;
    bool moved = false;
    // The test for a missing document matters for a first play that scores 0 and 0: no value
    // differs from the defaults, yet the document is still created.
    if (outcome.score != oldScore || outcome.boss != oldBoss || !old) {
        // Starts from the stored document, so the name, coins and ships are written back
        // unchanged.
        Document raised = old.value_or(Document{});
        raised.score = outcome.score;
        raised.boss = outcome.boss;
        moved = WriteDocumentWith(*db.operator->(), userId, old, raised, now);
    }
    if (outcome.best) {
        db->Run(KeepBestSql, {userId, replayId, Hex(record), std::to_string(score), std::to_string(boss),
                              std::to_string(now)});
        outcome.replayId = replayId;
    } else {
        // The answer names the replay kept from an earlier play, or none when the player has no
        // kept play.
        auto kept = db->Run(BestReplayIdSql, {userId});
        if (kept.Rows() > 0) outcome.replayId = kept.Text(0, 0);
    }
    transaction.Commit();
    if (moved) CountsMoved(*db.operator->());
    return outcome;
}

std::optional<std::string> PostgresStore::BestReplayId(const std::string& userId) {
    auto db = Acquire();
    auto result = db->Run(BestReplayIdSql, {userId});
    if (result.Rows() == 0) return std::nullopt;
    return result.Text(0, 0);
}

// Only a player's current best can be read, since KeepBestSql overwrites the row and its replay
// id. The bytes come as hex and are decoded here.
std::optional<std::string> PostgresStore::ReadReplay(const std::string& replayId) {
    auto db = Acquire();
    auto result = db->Run(ReadReplaySql, {replayId});
    if (result.Rows() == 0) return std::nullopt;
    return Unhex(result.Text(0, 0));
}

// The database has already ordered and limited the rows, and they are passed on in that order. A
// player without a name gets an empty one, and one without a kept play gets no replay id.
std::vector<RankingEntry> PostgresStore::Ranking(RankingField field, int limit) {
    auto db = Acquire();
    auto result =
        db->Run(field == RankingField::Score ? RankingScoreSql : RankingBossSql, {std::to_string(limit)});
    std::vector<RankingEntry> entries;
    entries.reserve(static_cast<size_t>(result.Rows()));
    for (int row = 0; row < result.Rows(); ++row) {
        entries.push_back({result.Text(row, 0), result.Text(row, 1), result.Int(row, 2).value_or(0),
                           result.Int(row, 3).value_or(0),
                           result.IsNull(row, 4) ? std::nullopt : std::optional(result.Text(row, 4))});
    }
    return entries;
}

namespace {

// A point is a snapshot of PostgreSQL's: which transactions had committed.
RankIndex::Reader IndexReader(PostgresStore::Connection& db) {
    // Builds the index's access to the database: the changes since a point, everything, and an
    // empty last part that ReadForToken fills in when it needs it. The functions hold the
    // connection by reference, so the reader must not outlive the lease.
    return {[&db](const std::string& point, bool) -> std::optional<RankIndex::Changes> {
                RankIndex::Changes read;
                // Starts as true, so that an answer without its snapshot row is not taken for a
                // complete one.
                bool behind = true;
                auto result = db.Run(RankChangesSql, {point});
                for (int row = 0; row < result.Rows(); ++row) {
                    // The row with the snapshot is known by its first column, not by coming first:
                    // UNION ALL promises no order.
                    if (!result.IsNull(row, 0)) {
                        read.point = result.Text(row, 0);
                        // Anything but a plain false counts as behind. In that case the log no
                        // longer holds all changes since the point, and the rows read must not be
                        // applied.
                        behind = result.Text(row, 1) != "f";
                    } else {
                        read.changes.push_back({0, static_cast<int>(result.Int64(row, 2)),
                                                result.Int(row, 3).value_or(0), result.Int64(row, 4)});
                    }
                }
                if (behind) return std::nullopt;
                return read;
            },
            [&db] {
                // The same field and value may come more than once, because the folded counts and
                // the later changes are listed side by side. With 3 players folded at 500 and a
                // change of -1 still in the log, the rows say 3 and -1, and their sum, 2, is the
                // count. A single statement reads them, so a fold at the same moment is seen
                // entirely or not at all.
                RankIndex::Everything read;
                auto result = db.Run(RankCountsSql, {});
                read.counts.reserve(static_cast<size_t>(result.Rows()));
                for (int row = 0; row < result.Rows(); ++row) {
                    if (!result.IsNull(row, 0)) {
                        read.point = result.Text(row, 0);
                    } else {
                        read.counts.push_back({0, static_cast<int>(result.Int64(row, 1)),
                                               result.Int(row, 2).value_or(0), result.Int64(row, 3)});
                    }
                }
                return read;
            },
            {}};
}

}  // namespace

TokenRead PostgresStore::ReadForToken(const std::string& tokenHash, RankingField field,
                                      std::optional<int64_t> above, bool mayWait) {
    // Every read is a trip to the database, which may be slow or away.
    if (!mayWait) return {.done = false, .userId = {}, .place = {}, .count = 0};
    // The lease lasts to the end of the method, because the callbacks below run their queries on
    // this connection while the index works.
    auto db = Acquire();
    Connection& connection = *db.operator->();
    const bool score = field == RankingField::Score;
    // Both this and the value are filled in by the callbacks during the call to Above, and hold
    // nothing useful before it.
    TokenRead read;
    std::optional<int32_t> value;
    RankIndex::Reader reader = IndexReader(connection);
    // Reads just the token's player and value, without any changes. An unknown token gives no row
    // and leaves userId empty.
    reader.own = [&] {
        auto result = connection.Run(score ? TokenScoreSql : TokenBossSql, {tokenHash});
        if (result.Rows() > 0) {
            read.userId = result.Text(0, 0);
            value = result.Int(0, 1);
        }
    };
    // Copied before the member is replaced: the new function falls back on the old one, and
    // through the reader it would call itself.
    auto changes = reader.changes;
    // When the token's data is wanted too, one statement brings both; otherwise this is the plain
    // read of changes. The player found is recorded even when the point proves too old and nothing
    // is returned.
    reader.changes = [&, changes](const std::string& point, bool own) -> std::optional<RankIndex::Changes> {
        if (!own) return changes(point, false);
        RankIndex::Changes got;
        bool behind = true;
        auto result =
            connection.Run(score ? RankChangesTokenScoreSql : RankChangesTokenBossSql, {point, tokenHash});
        for (int row = 0; row < result.Rows(); ++row) {
            if (!result.IsNull(row, 0)) {
                got.point = result.Text(row, 0);
                behind = result.Text(row, 1) != "f";
                // The columns of the token's player are NULL when the token is unknown, since the
                // snapshot row comes in either case.
                if (!result.IsNull(row, 5)) {
                    read.userId = result.Text(row, 5);
                    value = result.Int(row, 6);
                }
            } else {
                got.changes.push_back({0, static_cast<int>(result.Int64(row, 2)),
                                       result.Int(row, 3).value_or(0), result.Int64(row, 4)});
            }
        }
        if (behind) return std::nullopt;
        return got;
    };
    // The number to count above is handed over as a function because it may depend on the player's
    // value, which is known only once a callback has read it.
    auto answer = index_.Above(
        field,
        [&]() -> std::optional<int64_t> {
            // An unknown token gets no number to count above, even when the caller supplied one.
            if (!read.userId) return std::nullopt;
            if (above) return *above;
            if (value) return *value;
            return std::nullopt;
        },
        reader, true);
    // A given bound asks for a count; without one the answer is the player's own place, which
    // stays empty when the token is unknown or the player has no positive value.
    if (above) {
        read.count = answer.above;
    } else if (read.userId && value) {
        read.place = RankingPlace{*value, answer.above};
    }
    return read;
}

TokenRead PostgresStore::PlaceOfToken(const std::string& tokenHash, RankingField field, bool mayWait) {
    return ReadForToken(tokenHash, field, std::nullopt, mayWait);
}

TokenRead PostgresStore::CountForToken(const std::string& tokenHash, RankingField field, int64_t above,
                                       bool mayWait) {
    return ReadForToken(tokenHash, field, above, mayWait);
}

// Returns nothing for a player without a document or with a value of 0 or less. Otherwise it pairs
// the value with the number of players above it.
std::optional<RankingPlace> PostgresStore::Place(RankingField field, const std::string& userId) {
    auto db = Acquire();
    auto result = db->Run(field == RankingField::Score ? PlaceScoreSql : PlaceBossSql, {userId});
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    int32_t value = result.Int(0, 0).value_or(0);
    return RankingPlace{value, index_.Above(field, value, IndexReader(*db.operator->()))};
}

// The lease serves the index's reader, which asks the database for what changed since its last
// snapshot.
int64_t PostgresStore::CountAbove(RankingField field, int64_t value) {
    auto db = Acquire();
    return index_.Above(field, value, IndexReader(*db.operator->()));
}

std::map<std::string, std::string> PostgresStore::ConfigValues() {
    auto db = Acquire();
    auto result = db->Run(ConfigValuesSql, {});
    std::map<std::string, std::string> values;
    for (int row = 0; row < result.Rows(); ++row) {
        values[result.Text(row, 0)] = result.Text(row, 1);
    }
    return values;
}

void PostgresStore::SetConfig(const std::string& key, const std::string& value, int64_t now) {
    auto db = Acquire();
    db->Run(SetConfigSql, {key, value, std::to_string(now)});
}

// Stores the batch entirely or not at all and returns how many events were new. Of three events
// with one stored before, it returns 2; a uuid repeated within the batch counts once.
size_t PostgresStore::AddEvents(const std::string& userId, const std::vector<AnalyticsEvent>& events,
                                int64_t now) {
    auto db = Acquire();
    Transaction transaction(*db.operator->());
    size_t added = 0;
    for (const auto& event : events) {
        auto result = db->Run(AddEventSql, {event.uuid, userId, event.kind, event.name, event.params.dump(),
                                            Int(event.time), std::to_string(now)});
        added += static_cast<size_t>(result.Affected());
    }
    transaction.Commit();
    return added;
}

// Passes on the events received at or after the given time, oldest first. The whole result is in
// memory before the first call of sink, and the connection stays leased until the last, so a sink
// that uses this store takes a second connection.
void PostgresStore::ExportEvents(int64_t since, const std::function<void(const StoredEvent&)>& sink) {
    auto db = Acquire();
    auto result = db->Run(ExportEventsSql, {std::to_string(since)});
    for (int row = 0; row < result.Rows(); ++row) {
        StoredEvent stored;
        stored.event.uuid = result.Text(row, 0);
        stored.userId = result.Text(row, 1);
        stored.event.kind = result.Text(row, 2);
        stored.event.name = result.Text(row, 3);
        // The last argument turns exceptions off: text that does not parse gives a discarded JSON
        // value, so one bad row does not stop the export.
        stored.event.params = nlohmann::json::parse(result.Text(row, 4), nullptr, false);
        // A client time is optional; without one the field is left unset, not 0.
        if (!result.IsNull(row, 5)) {
            stored.event.time = result.Int64(row, 5);
        }
        stored.receivedAt = result.Int64(row, 6);
        sink(stored);
    }
}

// Makes a real trip to the database, as a connection's state alone would not show that the server
// is gone. It returns quietly on success and throws StoreError otherwise.
void PostgresStore::Ping() {
    auto db = Acquire();
    db->Run(PingSql, {});
}

}  // namespace tovira::server
