/*
 * Checks that saved preferences survive a reopen and that a store which cannot be read or written
 * never costs the player the saved file. The fixture gives each test its own folder and log
 * capture; tests prepare the folder, call Preferences::Open and look at its result, the values and
 * the number of messages. UseMemory closes the store, so the next Open has to read from disk. A
 * damaged file is moved aside, while one that merely cannot be written stays in place and is shown
 * without saving. Cases that change the user or a process limit run in a child process.
 */
#include "engine/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <sys/resource.h>

#include <csignal>

#include "engine/app/Application.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using engine::Preferences;

namespace {

// A fresh folder per test, removed afterwards; the store is put back to memory.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs at the same time apart, and the test name keeps the tests of
        // one run apart.
        dir = fs::temp_directory_path() / ("tovira-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same id may have left. The folder is not created
        // here, so a test that needs it before Open makes it itself.
        fs::remove_all(dir);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted.
        Preferences::UseMemory();
        std::error_code ec;
        // A test may have left the folder read-only, and its entries could then not be removed.
        // The error code takes the case where the folder was never made.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }
    // A store holding 785 coins, closed as a game that ended well leaves it.
    void SaveCoins() {
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(Preferences::Open(dir).persistent);
        Preferences::Store().SetInt("Coin", 785);
        Preferences::UseMemory();
    }
    bool AnythingMovedAside() const {
        // Needs an existing folder, since the iterator throws without one. Only names directly
        // inside it are looked at.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
        return false;
    }
    fs::path dir;
    tovira::testing::LogCapture log;
};

}  // namespace

TEST_F(StoreFixture, ValuesSurviveAReopen) {
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    auto& s = Preferences::Store();
    s.SetInt("Coin", 120);
    s.SetString("UserName", "あおい");
    s.SetInt("Gone", 1);
    s.DeleteKey("Gone");
    // Without this the values could come from the open store and would prove nothing about the
    // file.
    Preferences::UseMemory();
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    auto& again = Preferences::Store();
    EXPECT_EQ(again.GetInt("Coin"), 120);
    EXPECT_EQ(again.GetString("UserName"), "あおい");
    EXPECT_FALSE(again.HasKey("Gone"));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(StoreFixture, IntegerAndStringShareOneKeySpace) {
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    auto& s = Preferences::Store();
    s.SetInt("k", 5);
    s.SetString("k", "five");
    // The later write replaces the key's value and its type, so the integer is gone rather than
    // hidden.
    EXPECT_FALSE(s.FindInt("k"));
    EXPECT_EQ(s.GetString("k"), "five");
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("k"));
}

TEST_F(StoreFixture, DamagedFileIsMovedAsideNeverOverwrittenAndTheGameStartsFresh) {
    fs::create_directories(dir);
    const fs::path file = dir / Preferences::FileName;
    {
        std::ofstream garbage(file, std::ios::binary);
        // A fixed pattern instead of random bytes, so each run damages the file alike; byte 7, for
        // example, is 7 * 37 = 259, cut to 3.
        for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>((i * 37) & 0xff));
    }
    // The stream above was closed by its block, so all 4096 bytes are on disk before the store
    // looks at them.
    const auto result = Preferences::Open(dir);
    ASSERT_TRUE(result.persistent);
    ASSERT_TRUE(result.movedAside);
    EXPECT_TRUE(fs::exists(*result.movedAside));
    EXPECT_EQ(fs::file_size(*result.movedAside), 4096u) << "the damaged file is kept as it was";
    // One message has to name both paths, where the file was and where it is now.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(file.string()), std::string::npos);
    EXPECT_NE(log.messages[0].find(result.movedAside->string()), std::string::npos);
    Preferences::Store().SetInt("Coin", 3);
    EXPECT_EQ(Preferences::Store().GetInt("Coin"), 3);
}

TEST_F(StoreFixture, UnwritableFolderFallsBackToMemoryWithOneClearError) {
    // Nobody, root included, can make folders under /proc.
    const fs::path unwritable = "/proc/tovira-unwritable/tovira";
    const auto result = Preferences::Open(unwritable);
    EXPECT_FALSE(result.persistent);
    // The store must agree with the result of Open, as later code may ask either of them.
    EXPECT_FALSE(Preferences::Store().IsPersistent());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(unwritable.string()), std::string::npos);
    EXPECT_NE(log.messages[0].find("will not be saved"), std::string::npos);
    Preferences::Store().SetInt("Coin", 9);
    EXPECT_EQ(Preferences::Store().GetInt("Coin"), 9) << "the run goes on with an in-memory store";
}

TEST_F(StoreFixture, FolderThatIsAFileFallsBackToMemory) {
    // Works as root too: a plain file where the folder should be cannot hold the store.
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, leaving a one-byte file where the
    // next line asks for a folder.
    std::ofstream(dir / "blocked") << "x";
    const auto result = Preferences::Open(dir / "blocked");
    EXPECT_FALSE(result.persistent);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find((dir / "blocked").string()), std::string::npos);
}

// What cannot be written says nothing about what the file holds: it stays where it is, its
// progress is shown, nothing is saved, and one error says why.
struct Unwritable {
    const char* name;
    // Both modes are set after the coins are saved, by the process that owns the folder and the
    // file.
    fs::perms folder;
    fs::perms file;
};

class UnwritableStore : public StoreFixture, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableStore, ShowsTheSavedProgressSavesNothingAndSaysSoOnce) {
    SaveCoins();
    // Both folder modes keep the search bit, without which the file's own mode could not be set on
    // the next line.
    fs::permissions(dir, GetParam().folder);
    fs::permissions(dir / Preferences::FileName, GetParam().file);
    const int code = tovira::testing::RunChild([this] {
        // Root is not held back by permission bits, so the case means nothing until the user has
        // changed. Code 10 keeps that failure apart from the store's own.
        if (!tovira::testing::BecomeOtherUser()) return 10;
        tovira::testing::LogCapture childLog;
        const auto result = Preferences::Open(dir);
        if (result.persistent || Preferences::Store().IsPersistent()) return 1;
        if (Preferences::Store().GetInt("Coin") != 785) return 2;
        if (childLog.messages.size() != 1) return 3;
        if (childLog.messages[0].find("nothing will be saved") == std::string::npos) return 4;
        if (Preferences::LastProblem().empty()) return 5;
        // Fifty writes, 786 to 835, must add no message to the one from Open.
        for (int coin = 786; coin < 836; ++coin) Preferences::Store().SetInt("Coin", coin);
        if (childLog.messages.size() != 1) return 6;
        Preferences::UseMemory();
        return 0;
    });
    EXPECT_EQ(code, 0) << "1 persistent, 2 progress hidden, 3-5 not one clear error, 6 an error per write";
    // Puts back the owner's rights, so that this process can list the folder and open the store
    // for writing again.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(dir / Preferences::FileName, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(AnythingMovedAside());
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    // Still 785 and not 835: none of the child's fifty writes reached the file.
    EXPECT_EQ(Preferences::Store().GetInt("Coin"), 785) << "the file is as the last game left it";
}

// The first case locks the file in an open folder. The second leaves the file writable but lets
// nothing be created beside it. The names come from the lambda and must be plain letters, digits
// or underscores to be valid test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableStore,
    ::testing::Values(Unwritable{"ReadOnlyFile", fs::perms::all,
                                 fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
                      Unwritable{"ReadOnlyFolder",
                                 fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                                 fs::perms::all}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(StoreFixture, AFolderWhereTheJournalBelongsKeepsTheStoreInPlace) {
    SaveCoins();
    // A folder under that name cannot be opened as a file, whatever the user's rights, while the
    // store file itself is intact.
    fs::create_directory(dir / (std::string(Preferences::FileName) + "-wal"));
    const auto result = Preferences::Open(dir);
    EXPECT_FALSE(result.persistent);
    // The trouble lies beside the file, so it must not be taken for damage and set the progress
    // aside.
    EXPECT_FALSE(result.movedAside);
    EXPECT_FALSE(AnythingMovedAside());
    EXPECT_EQ(Preferences::Store().GetInt("Coin"), 785);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(Preferences::FileName), std::string::npos) << log.messages[0];
}

TEST_F(StoreFixture, AFullDiskKeepsTheStoreInPlace) {
    SaveCoins();
    // A file-size limit of 0 fails every write that grows a file, as a full disk does.
    const int code = tovira::testing::RunChild([this] {
        // By default this signal ends the process at the first write over the limit; ignored, the
        // write fails with an error the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // Sets the hard limit too, which a process without privileges cannot raise again. That is
        // why this runs in a child.
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        tovira::testing::LogCapture childLog;
        const auto result = Preferences::Open(dir);
        if (result.movedAside) return 1;
        if (Preferences::Store().GetInt("Coin") != 785) return 2;
        if (childLog.messages.size() != 1) return 3;
        Preferences::UseMemory();
        return 0;
    });
    EXPECT_EQ(code, 0) << "1 moved aside, 2 progress hidden, 3 not one error";
    EXPECT_FALSE(AnythingMovedAside());
    // The limit ended with the child, so the same file must open for writing again with its coins
    // unchanged.
    ASSERT_TRUE(Preferences::Open(dir).persistent);
    EXPECT_EQ(Preferences::Store().GetInt("Coin"), 785);
}

TEST(PreferencesDefaultDir, IsTheFolderNamedByTheApplicationsSettings) {
    // Settings and environment belong to the whole process, so both are recorded here and put back
    // at the end.
    const engine::ApplicationSettings previous = engine::Application::Settings();
    // Copies the text, because a later setenv may invalidate the pointer from getenv. An unset
    // variable becomes nullopt, which keeps it apart from one set to an empty string.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    engine::ApplicationSettings s;
    s.folderName = "some-program";
    engine::Application::Configure(s);

    // The last argument overwrites a value that is already there.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::Preferences::DefaultDir(), std::filesystem::path("/xdg/some-program"));
    // Empty or relative, the variable is ignored.
    for (const char* ignored : {"", "relative/data", "./data"}) {
        // Only an absolute path counts; otherwise the folder is built from HOME, as /home/player
        // plus .local/share. DefaultDir has to read the environment on each call for this to show.
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(engine::Preferences::DefaultDir(),
                  std::filesystem::path("/home/player/.local/share/some-program"))
            << ignored;
    }

    // Reached even when a check above fails, since EXPECT, unlike ASSERT, lets the test go on.
    engine::Application::Configure(previous);
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
        // A variable that was unset is removed again rather than left empty.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}
