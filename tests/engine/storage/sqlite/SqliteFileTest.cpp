#include "engine/storage/sqlite/SqliteFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/storage/PreferenceStore.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
namespace sqlite = engine::sqlite;

namespace {

class JournalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovira-journal-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "kept");
        path = dir / "store.sqlite3";
        // In a folder of its own and under this name, so that Preferences can open the folder as
        // its store.
        kept = dir / "kept" / "preferences.sqlite3";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `writes` on an open store, then copies the store and its journal as a kill would
    // leave them: the writes are in the journal only.
    void WriteAndKeepJournal(const std::function<void(sqlite3*)>& writes) {
        auto opened = sqlite::OpenChecked(path, "a save", 1000);
        ASSERT_TRUE(opened.db) << opened.error;
        ASSERT_EQ(sqlite3_exec(opened.db,
                               "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL,"
                               " kind TEXT NOT NULL, value NOT NULL)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Moves the new table into the main file and empties the journal, so the journal
        // afterwards holds nothing but what the callback writes.
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(opened.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                  SQLITE_OK);
        writes(opened.db);
        // Must come before the close: closing the last connection would move the journal into the
        // main file and delete it. Overwriting lets a loop call this again and start from an
        // unharmed copy.
        fs::copy_file(path, kept, fs::copy_options::overwrite_existing);
        fs::copy_file(path.string() + "-wal", kept.string() + "-wal", fs::copy_options::overwrite_existing);
        sqlite3_close(opened.db);
    }
    // Runs outside a transaction, so each call is a commit of its own and adds at least one frame.
    // An existing row has only its value replaced.
    static void SetCoin(sqlite3* db, int coin) {
        const std::string sql = "INSERT INTO preferences VALUES ('Coin', 'int', " + std::to_string(coin) +
                                ") ON CONFLICT(key) DO UPDATE SET value = excluded.value";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

public:
    // This and Overwrite are public because the lambdas in the case table reach them through a
    // reference to the base fixture, where protected members are out of reach.
    fs::path Journal() const { return kept.string() + "-wal"; }
    void Overwrite(std::uintmax_t at, std::size_t count) const {
        // Both modes are needed to change bytes in place; output alone would cut the journal to
        // nothing.
        std::fstream wal(Journal(), std::ios::in | std::ios::out | std::ios::binary);
        wal.seekp(static_cast<std::streamoff>(at));
        for (std::size_t i = 0; i < count; ++i) wal.put('\x5a');
    }

protected:
    fs::path dir, path, kept;
};

}  // namespace

// SQLite drops the frames of a damaged journal without a word; the check names them.
TEST_F(JournalFixture, DamageThatSqliteDropsSilentlyIsFoundAndATornTailIsNot) {
    struct Case {
        const char* what;
        std::function<void(const JournalFixture&, std::uintmax_t size)> harm;
        bool damaged;
    };
    // The journal is a header of 32 bytes, then frames of 24 bytes plus a page of 4096. Bytes 40
    // to 4039 therefore stay within the first frame, which ends at 4152, and bytes 8 to 23 break
    // the header. Cutting 1000 bytes leaves the last frame incomplete, which an interrupted write
    // explains, while garbling a complete frame has no such excuse.
    const Case cases[] = {
        {"an intact journal", [](const JournalFixture&, std::uintmax_t) {}, false},
        {"the first frame garbled", [](const JournalFixture& f, std::uintmax_t) { f.Overwrite(40, 4000); },
         true},
        {"the last frame's page garbled",
         [](const JournalFixture& f, std::uintmax_t size) { f.Overwrite(size - 100, 50); }, true},
        {"the header garbled", [](const JournalFixture& f, std::uintmax_t) { f.Overwrite(8, 16); }, true},
        {"a last frame cut short, as a kill mid-write leaves it",
         [](const JournalFixture& f, std::uintmax_t size) { fs::resize_file(f.Journal(), size - 1000); },
         false},
        {"a header alone", [](const JournalFixture& f, std::uintmax_t) { fs::resize_file(f.Journal(), 32); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAndKeepJournal([](sqlite3* db) {
            for (int coin = 1; coin <= 3; ++coin) SetCoin(db, 100 * coin);
        });
        const auto size = fs::file_size(Journal());
        // The least size is 32 + 3 * 4120 = 12392 bytes. A smaller journal would mean the commits
        // had gone elsewhere, and the harm would hit nothing.
        ASSERT_GT(size, 32u + 3 * (24 + 4096) - 1) << "three commits in the journal";
        c.harm(*this, size);
        // An empty text means that no damage was found.
        EXPECT_EQ(!sqlite::CheckJournal(kept).empty(), c.damaged) << sqlite::CheckJournal(kept);
    }
}

TEST_F(JournalFixture, ALogRestartedPastAnAutomaticCheckpointLeavesNoStaleFramesToMistakeForDamage) {
    WriteAndKeepJournal([](sqlite3* db) {
        // Past SQLite's automatic checkpoint at 1000 frames, and on into the restarted log.
        const std::string big(3000, 'x');
        // Fifty keys are rewritten in turn, so the log passes 1000 frames while the table stays
        // small. After the checkpoint, new frames overwrite the log from its start and older ones
        // may remain behind them; those belong to an earlier round and are not damage.
        for (int i = 0; i < 1500; ++i) {
            const std::string sql = "INSERT OR REPLACE INTO preferences VALUES ('K" + std::to_string(i % 50) +
                                    "', 'string', '" + big + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // The last write is in the restarted part of the log, so reading 5 back shows that this
        // part is still used.
        SetCoin(db, 5);
    });
    EXPECT_EQ(sqlite::CheckJournal(kept), "");
    tovira::testing::LogCapture log;
    EXPECT_TRUE(engine::Preferences::Open(dir / "kept").persistent);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_EQ(engine::Preferences::Store().GetInt("Coin"), 5);
    engine::Preferences::UseMemory();
}

// What SQLite drops without a word that a cut or a swap leaves: a write of several pages
// without its last, committing frame, and a log replaced by a file of zeros too long to read.
TEST_F(JournalFixture, AWriteCutBeforeItsCommitAndALongLogOfZerosAreFound) {
    WriteAndKeepJournal([](sqlite3* db) {
        SetCoin(db, 100);
        const std::string big(3000, 'x');
        ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        for (int i = 0; i < 4; ++i) {
            const std::string sql =
                "INSERT INTO preferences VALUES ('K" + std::to_string(i) + "', 'string', '" + big + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    });
    ASSERT_EQ(sqlite::CheckJournal(kept), "");
    fs::resize_file(Journal(), fs::file_size(Journal()) - (24 + 4096));
    EXPECT_NE(sqlite::CheckJournal(kept).find("unfinished write"), std::string::npos)
        << sqlite::CheckJournal(kept);

    fs::remove(Journal());
    std::ofstream(Journal(), std::ios::binary).close();
    fs::resize_file(Journal(), std::uintmax_t{2} << 30);
    EXPECT_EQ(sqlite::CheckJournal(kept), "its header is damaged");
}

// `truncate -s 0` on the main file after a kill: SQLite would take it for a new database and
// delete the log, which held the whole save.
TEST_F(JournalFixture, AnEmptyMainFileBesideItsLogIsMovedAsideAndTheLogsContentRecovered) {
    {
        // A new save never written through: the log holds every page of it.
        auto opened = sqlite::OpenChecked(path, "a save", 1000);
        ASSERT_TRUE(opened.db) << opened.error;
        ASSERT_EQ(sqlite3_exec(opened.db,
                               "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
                               " value NOT NULL)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (int coin = 1; coin <= 3; ++coin) SetCoin(opened.db, 1000 * coin);
        fs::copy_file(path.string() + "-wal", Journal(), fs::copy_options::overwrite_existing);
        sqlite3_close(opened.db);
    }
    std::ofstream(kept, std::ios::binary).close();
    tovira::testing::LogCapture log;
    const auto result = engine::Preferences::Open(dir / "kept");
    EXPECT_TRUE(result.persistent);
    ASSERT_TRUE(result.movedAside);
    EXPECT_EQ(fs::file_size(*result.movedAside), 0u);
    EXPECT_GT(fs::file_size(result.movedAside->string() + "-wal"), 0u) << "the log moved aside with it";
    EXPECT_EQ(engine::Preferences::Store().GetInt("Coin"), 3000);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_NE(log.messages[0].find("recovered"), std::string::npos) << log.messages[0];
    engine::Preferences::UseMemory();
}

// The usual case: the main file was written through at the end of the last play, and the log
// holds only the pages changed since: not the first one, nor the index of keys already there.
TEST_F(JournalFixture, AnEmptyMainFileWhoseLogBeganAfterACheckpointIsRebuiltFromTheSchemaAndTheLog) {
    WriteAndKeepJournal([](sqlite3* db) {
        SetCoin(db, 1);
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                  SQLITE_OK);
        for (int coin = 1; coin <= 3; ++coin) SetCoin(db, 1000 * coin);
    });
    std::ofstream(kept, std::ios::binary).close();
    tovira::testing::LogCapture log;
    const auto result = engine::Preferences::Open(dir / "kept");
    EXPECT_TRUE(result.persistent);
    EXPECT_TRUE(result.movedAside);
    EXPECT_EQ(engine::Preferences::Store().GetInt("Coin"), 3000);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_NE(log.messages[0].find("recovered"), std::string::npos) << log.messages[0];
    engine::Preferences::UseMemory();
}

// A FIFO would hold the open for ever, a folder is no database: neither is touched.
TEST_F(JournalFixture, AFifoOrAFolderInPlaceOfTheFileOrItsLogIsRefusedAtOnce) {
    for (const char* suffix : {"", "-wal"}) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(fifo ? "a FIFO as " : "a folder as ") + "store.sqlite3" + suffix);
            fs::remove_all(dir);
            fs::create_directories(dir);
            const fs::path where = path.string() + suffix;
            if (fifo)
                ASSERT_EQ(::mkfifo(where.c_str(), 0600), 0);
            else
                fs::create_directories(where);
            const auto opened = sqlite::OpenChecked(path, "a save", 1000);
            EXPECT_EQ(opened.db, nullptr);
            EXPECT_FALSE(opened.damaged) << "nothing to move aside";
            EXPECT_NE(opened.error.find(fifo ? "is a FIFO" : "is a folder"), std::string::npos)
                << opened.error;
            EXPECT_TRUE(fs::exists(where));
        }
    }
}

// The player's case: the coins of the last moments were in a journal that was then damaged.
TEST_F(JournalFixture, APreferenceStoreWhoseJournalLostWritesSaysSoOnceAndKeepsTheFile) {
    WriteAndKeepJournal([](sqlite3* db) {
        SetCoin(db, 429);
        // Puts 429 in the main file, so that 858 is in the journal alone and is what the damage
        // takes away.
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                  SQLITE_OK);
        SetCoin(db, 858);
    });
    Overwrite(40, 4000);
    tovira::testing::LogCapture log;
    const auto result = engine::Preferences::Open(dir / "kept");
    EXPECT_TRUE(result.persistent);
    EXPECT_FALSE(result.movedAside) << "the main file is sound";
    // With the journal's frames dropped, the store falls back to the last value in the main file.
    EXPECT_EQ(engine::Preferences::Store().GetInt("Coin"), 429);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(Journal().string()), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find("lost"), std::string::npos) << log.messages[0];
    EXPECT_EQ(engine::Preferences::LastProblem(), "") << "progress is saved: no banner";
    // Closes the store, so the next Open meets the files as an ordinary end of the game leaves
    // them.
    engine::Preferences::UseMemory();

    // Once the game has run on, the journal is sound again and nothing more is said.
    log.messages.clear();
    EXPECT_TRUE(engine::Preferences::Open(dir / "kept").persistent);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    engine::Preferences::UseMemory();
}

TEST(SqliteCheckVerdict, SqlitesBannerIsDroppedAndTheFirstRealDetailKept) {
    // Only the first detail is kept, so page 4 is not mentioned. With the banner alone there is no
    // detail, and the text ends without a colon.
    EXPECT_EQ(sqlite::DescribeCheck("*** in database main ***\nPage 3: never used\nPage 4: never used"),
              "a page of the file is unreadable: Page 3: never used");
    EXPECT_EQ(sqlite::DescribeCheck("*** in database main ***"), "a page of the file is unreadable");
}

// The saves hold the player's token: a new folder and its files are the owner's alone, whatever
// the umask, and a folder that was there keeps the mode its owner gave it.
TEST_F(JournalFixture, NewFilesAndTheFolderMadeForThemAreTheOwnersAlone) {
    const mode_t before = ::umask(022);
    const fs::path folder = dir / "made" / "data";
    ASSERT_TRUE(sqlite::MakePrivateFolder(folder));
    auto opened = sqlite::OpenChecked(folder / "cloud.sqlite3", "a document store", 1000);
    ASSERT_TRUE(opened.db) << opened.error;
    ASSERT_EQ(
        sqlite3_exec(opened.db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* name : {"cloud.sqlite3", "cloud.sqlite3-wal"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::stat((folder / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u) << "readable by others: " << std::oct << (info.st_mode & 0777);
    }
    sqlite3_close(opened.db);

    fs::permissions(dir / "kept", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(sqlite::MakePrivateFolder(dir / "kept"));
    ASSERT_EQ(::stat((dir / "kept").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u) << "a folder already there is left alone";
    ::umask(before);
}
