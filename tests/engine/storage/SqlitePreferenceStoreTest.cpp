/*
 * Exercises the SQLite-backed store on real files, both through its own interface and by changing
 * the files behind its back. A test usually lets the store create its table, closes or copies it,
 * alters rows or bytes, and then opens the result to see which values and messages come out. The
 * order matters, since an open connection may still hold writes in the journal.
 */
#include "engine/storage/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using engine::SqlitePreferenceStore;

namespace {

class SqliteStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovira-sqlite-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "preferences.sqlite3";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<SqlitePreferenceStore> OpenStore() {
        std::string error;
        bool damaged = false;
        // A failed open gives a null pointer and is recorded here, but the test goes on, so
        // callers get the null too.
        auto store = SqlitePreferenceStore::Open(path, error, damaged);
        EXPECT_TRUE(store) << error;
        return store;
    }
    // Writes a row as a hand-edited or damaged file may hold it, past the store's own checks.
    void WriteRaw(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir, path;
    // Warnings are captured as well as errors, because a value that had to be changed is reported
    // as a warning.
    tovira::testing::LogCapture log{{engine::LogType::Error, engine::LogType::Warning}};
};

void CopyFile(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

TEST_F(SqliteStoreFixture, StoredNumbersBeyondAnIntAreClampedAndReportedOnceNeverWrapped) {
    // Opening once creates the table and closing releases the file, so the raw insert has
    // somewhere to go.
    OpenStore().reset();
    WriteRaw(
        "INSERT INTO preferences VALUES ('Big', 'int', 1000000000000), ('Low', 'int', -1000000000000), "
        "('Text', 'int', 'many'), ('Half', 'int', 2.5), ('Name', 'string', 7)");
    auto store = OpenStore();
    EXPECT_EQ(store->FindInt("Big"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written directly as one.
    EXPECT_EQ(store->FindInt("Low"), -2147483647 - 1);
    EXPECT_EQ(store->FindInt("Text"), std::nullopt);
    EXPECT_EQ(store->GetInt("Text", 5), 5) << "a value that is no number is left out, the fallback used";
    // 2.5 is rounded away from zero to 3, and the change counts as damage to report.
    EXPECT_EQ(store->FindInt("Half"), 3);
    EXPECT_EQ(store->FindString("Name"), std::nullopt);
    store->FindInt("Big");
    // Seven reads touch five damaged values: "Text" and "Big" are read twice and must not warn
    // again.
    ASSERT_EQ(log.messages.size(), 5u) << "one warning per damaged value, however often it is read";
    EXPECT_NE(log.messages[0].find("\"Big\""), std::string::npos) << log.messages[0];
}

TEST_F(SqliteStoreFixture, ACheckpointPutsEveryWriteInTheMainFileOutOfReachOfTheJournal) {
    auto store = OpenStore();
    store->SetInt("Coin", 766);
    store->Checkpoint();
    // A second value shows that the later checkpoint worked too: had only the first reached the
    // main file, the reopened store would give 766.
    store->SetInt("Coin", 785);
    store->Checkpoint();
    // What a killed game leaves, with its journal then damaged.
    const fs::path copy = dir / "copy.sqlite3";
    // The store is still open during the copy. Closing it first would tidy the journal away, and
    // the copy would no longer look like a killed game.
    CopyFile(path, copy);
    if (fs::exists(path.string() + "-wal")) {
        CopyFile(path.string() + "-wal", copy.string() + "-wal");
        // Opening for both reading and writing keeps the existing content; writing alone would
        // empty the file first.
        std::fstream wal(copy.string() + "-wal", std::ios::in | std::ios::out | std::ios::binary);
        // The journal's header takes 32 bytes, so 40 lies in the header of the first frame.
        wal.seekp(40);
        for (int i = 0; i < 4000; ++i) wal.put('\x5a');
    }
    std::string error;
    bool damaged = false;
    auto reopened = SqlitePreferenceStore::Open(copy, error, damaged);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->GetInt("Coin"), 785);
}

TEST_F(SqliteStoreFixture, ADamagedFileIsReportedForAPlayerAndItsConnectionIsClosed) {
    {
        auto store = OpenStore();
        // Some 80,000 bytes of values fill about twenty pages of 4096 bytes, so the page garbled
        // below is in use.
        for (int i = 0; i < 400; ++i) store->SetString("Key" + std::to_string(i), std::string(200, 'x'));
    }
    // Garble a page of the table, leaving the header so that the file still opens.
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Writing runs from byte 12388 to 15388, inside the fourth page, which ends at 16384.
        file.seekp(4096 * 3 + 100);
        for (int i = 0; i < 3000; ++i) file.put(static_cast<char>((i * 131) & 0xff));
    }
    // Taken while no connection is open. A refused file whose connection stayed open would leave
    // this figure higher.
    const auto before = sqlite3_memory_used();
    std::string error;
    bool damaged = false;
    EXPECT_FALSE(SqlitePreferenceStore::Open(path, error, damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(sqlite3_memory_used(), before) << "the refused connection is still open";
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    // "another row available" is SQLite's text for a step that succeeded, so finding it would mean
    // the message was taken from the wrong result.
    EXPECT_EQ(error.find("another row available"), std::string::npos) << error;
}

TEST_F(SqliteStoreFixture, ATransactionIsOneUpdateAndJoinsAnOpenOne) {
    auto store = OpenStore();
    store->SetInt("Coin", 10);
    EXPECT_TRUE(store->Transact([&] {
        store->SetInt("Coin", store->GetInt("Coin") + 5);
        // SQLite refuses to begin a transaction inside another, so the inner call has to join the
        // outer one. It reads the 15 not yet committed and makes it 16.
        EXPECT_TRUE(store->Transact([&] { store->SetInt("Coin", store->GetInt("Coin") + 1); }));
    }));
    EXPECT_EQ(store->GetInt("Coin"), 16);
}
