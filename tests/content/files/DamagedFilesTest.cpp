// Every file the game opens, in every state a hostile or unlucky user can leave it: the game
// never hangs, crashes or fills its memory, writes nothing outside its folder, and either
// uses the file or says, naming it, why not.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/field/FieldTemplates.h"
#include "content/ships/ShipTable.h"
#include "engine/app/Application.h"
#include "engine/resources/Resources.h"
#include "engine/storage/PreferenceStore.h"
#include "game/field/ItemGenerator.h"
#include "game/field/RouteManager.h"
#include "game/presentation/LocalizeManager.h"
#include "services/advertising/HouseAds.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/FileEventSink.h"
#include "services/remoteconfig/LocalRemoteConfig.h"
#include "services/store/DocumentStore.h"
#include "tests/services/analytics/EventSinkContract.h"
#include "tests/services/support/Await.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;

namespace tovira::testing {
namespace {

// What opening one file gave: whether the game can go on with it as it is, and every message
// it gave (logged, or returned for the game to show).
struct Opened {
    bool usable = false;
    // Holds logged errors and warnings first, then the text an Open call returned, if it gave one;
    // the test searches them all for the file's name.
    std::vector<std::string> messages;
};

// One file the game opens: where it lives, how to make a good one, and how the game opens it.
struct GameFile {
    // Serves both as the path inside the folder and as the text that a message must contain to
    // count as naming the file, so it has to match the name on disk exactly.
    const char* name;
    bool table;  // read from the tables folder, else from the data folder
    // Runs before the harm and must leave the file complete and closed, because the harm works on
    // the bytes on disk.
    std::function<void(const fs::path& folder)> makeGood;
    std::function<Opened(const fs::path& folder)> open;
};

// Runs `open` while errors and warnings are being captured and hands back both results: the
// messages as the return value, the verdict through `usable`. The capture ends with this call, so
// anything logged later is not counted.
std::vector<std::string> Logged(const std::function<bool()>& open, bool& usable) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    usable = open();
    return log.messages;
}

// Points the process-wide data folder at the test's folder for one read, then puts the old one
// back. Without the restore, later code would look for the shipped tables in a temporary folder.
Opened OpenTable(const fs::path& folder, const std::function<bool()>& read) {
    const fs::path before = engine::Resources::DataDir();
    engine::Resources::SetDataDir(folder);
    Opened o;
    o.messages = Logged(read, o.usable);
    engine::Resources::SetDataDir(before);
    return o;
}

std::vector<GameFile> GameFiles() {
    // Read once while the list is built, before a table case redirects the data folder. The
    // closures keep their own copy, so each good table comes from the shipped folder.
    const fs::path shipped = engine::Resources::DataDir();
    auto copyShipped = [shipped](const char* name) {
        // Captures by value because the returned function runs long after copyShipped has
        // returned.
        return [shipped, name](const fs::path& folder) { fs::copy_file(shipped / name, folder / name); };
    };
    return {
        {"preferences.sqlite3", false,
         [](const fs::path& folder) {
             // A fatal assertion leaves only this lambda, not the test; the test's own check that
             // the file exists stops it if nothing was written.
             ASSERT_TRUE(engine::Preferences::Open(folder).persistent);
             engine::Preferences::Store().SetInt("Coin", 340);
             // The preference store is shared by the whole process, so it is switched to memory
             // before the file is harmed, and again after each open below.
             engine::Preferences::UseMemory();
         },
         [](const fs::path& folder) {
             Opened o;
             // Declared outside the lambda so that its message can still be read once the capture
             // has ended.
             engine::Preferences::OpenResult result;
             o.messages = Logged(
                 [&] {
                     result = engine::Preferences::Open(folder);
                     return result.persistent;
                 },
                 o.usable);
             // A reason returned to the caller counts as much as a logged one, since the game can
             // show it to the player.
             if (!result.message.empty()) o.messages.push_back(result.message);
             engine::Preferences::UseMemory();
             return o;
         }},
        {"cloud.sqlite3", false,
         [](const fs::path& folder) { ASSERT_TRUE(store::DocumentStore::Open(folder).persistent); },
         [](const fs::path& folder) {
             Opened o;
             store::DocumentStore::OpenResult result;
             o.messages = Logged(
                 [&] {
                     result = store::DocumentStore::Open(folder);
                     return result.persistent;
                 },
                 o.usable);
             // As with the preferences, the returned reason joins the logged ones.
             if (!result.message.empty()) o.messages.push_back(result.message);
             return o;
         }},
        {"analytics-queue.sqlite3", false,
         [](const fs::path& folder) {
             // The queue is written to, not merely opened, so that the good file already holds an
             // event when it is damaged.
             ASSERT_TRUE(services::EventQueue::Open(folder)->Append(SinkEvent("retire")));
         },
         [](const fs::path& folder) {
             Opened o;
             // Usable means that a new event can be appended: a queue that opens but cannot store
             // anything counts as refused.
             o.messages = Logged(
                 [&] { return services::EventQueue::Open(folder)->Append(SinkEvent("retire")); }, o.usable);
             return o;
         }},
        {"analytics.jsonl", false,
         [](const fs::path& folder) {
             // The temporary stream closes at the end of the statement, so the line is on disk
             // before the harm begins.
             std::ofstream(folder / services::FileEventSink::FileName)
                 << SinkEvent("retire").ToJson().dump() << "\n";
         },
         [](const fs::path& folder) {
             Opened o;
             o.messages = Logged(
                 [&] {
                     services::FileEventSink sink(folder);
                     // Deliver answers through a callback; Await turns that into a value, so
                     // success or failure is known before the sink leaves scope.
                     const auto result = Await<services::EventSink::Result>(
                         [&](auto done) { sink.Deliver({SinkEvent("stage_start")}, std::move(done)); });
                     // The sink returns its error in the result, so it is logged here to land
                     // among the captured messages.
                     if (!result.succeeded) engine::Log::Error(result.error);
                     return result.succeeded;
                 },
                 o.usable);
             return o;
         }},
        {"remote-config.json", false,
         [](const fs::path& folder) {
             std::ofstream(folder / "remote-config.json") << R"({"Tovira_current_version": "9.0"})";
         },
         [](const fs::path& folder) {
             Opened o;
             o.messages = Logged(
                 [&] {
                     services::LocalRemoteConfig config(folder / "remote-config.json");
                     Await<services::RemoteConfig::Outcome>([&](auto done) {
                         // The default differs from the file's value on purpose: ending with 9.0
                         // shows the file was used, ending with 1.0 shows the default stayed in
                         // force.
                         config.SetDefaults({{"Tovira_current_version", "1.0"}}, std::move(done));
                     });
                     Await<services::RemoteConfig::Outcome>(
                         [&](auto done) { config.Fetch(std::move(done)); });
                     // Comes after the fetch has completed, so that the value read next can be the
                     // fetched one.
                     config.Activate();
                     return config.GetString("Tovira_current_version") == "9.0";
                 },
                 o.usable);
             return o;
         }},
        {"course.json", true, copyShipped("course.json"),
         [](const fs::path& folder) {
             return OpenTable(folder, [] { return RouteManager::LoadTable("course").has_value(); });
         }},
        {"items.json", true, copyShipped("items.json"),
         [](const fs::path& folder) {
             return OpenTable(folder, [] {
                 return ItemGenerator::LoadTable("items", &content::FieldTemplates::Item).has_value();
             });
         }},
        {"ships.json", true, copyShipped("ships.json"),
         [](const fs::path& folder) {
             return OpenTable(folder, [] {
                 const auto text = engine::Resources::LoadText("ships");
                 // Missing text short-circuits to false, so the parser is not run on an empty
                 // optional. The name passed in gives the parser something to call the file in its
                 // messages.
                 return text && content::ShipTable::Parse(*text, "ships.json").has_value();
             });
         }},
        {"LocalizeData.json", true, copyShipped("LocalizeData.json"),
         [](const fs::path& folder) {
             return OpenTable(folder, [] {
                 const auto text = engine::Resources::LoadText("LocalizeData");
                 return text && LocalizeManager::Parse(*text, "LocalizeData.json").has_value();
             });
         }},
        {"ads.json", true, copyShipped("ads.json"),
         [](const fs::path& folder) {
             // Captures the folder because this loader takes a full path, unlike the tables above,
             // which are found through the data folder.
             return OpenTable(folder, [&] {
                 std::string error;
                 const bool read = services::HouseAdConfig::Load(folder / "ads.json", error).has_value();
                 // Load hands its reason back in a string, so it is logged to be captured like the
                 // others.
                 if (!read) engine::Log::Error(error);
                 return read;
             });
         }},
    };
}

// Sets or clears the immutable flag, and returns false if the file cannot be opened, the file
// system has no such flags, or the process lacks the privilege.
bool SetImmutable(const fs::path& file, bool on) {
    // Reading access is enough to change the flags, and O_NONBLOCK keeps the open from waiting
    // should the path be a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Skipped when the flags could not be read, so a made-up set never overwrites the real one.
    // Starting from the flags read keeps the file's other flags.
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Gives an empty string for a file that cannot be opened.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One state of a file; `harm` returns false when this machine cannot make it (no root for an
// immutable file). `said` is whether the game must say something of the file, whatever it does.
struct Kind {
    const char* name;
    std::function<bool(const fs::path& file, const fs::path& outside)> harm;
    // False where either outcome may be silent success, such as a cut log that can still be
    // appended to; a refusal must name the file even then.
    bool said;
};

std::vector<Kind> Kinds() {
    auto resize = [](const fs::path& file, std::uintmax_t size) {
        // The error code overload reports failure as false, which skips the case instead of
        // throwing out of the test.
        std::error_code ec;
        fs::resize_file(file, size, ec);
        return !ec;
    };
    // Clears the path so that something other than a regular file can take its place; it returns
    // true so that it can be chained with &&.
    auto replace = [](const fs::path& file) {
        fs::remove_all(file);
        return true;
    };
    // Root ignores permission bits, so the two chmod cases can demand a message only from an
    // ordinary user.
    const bool root = ::geteuid() == 0;
    return {
        {"truncated", [=](const fs::path& f, const fs::path&) { return resize(f, fs::file_size(f) / 2); },
         false},
        {"zero length", [=](const fs::path& f, const fs::path&) { return resize(f, 0); }, false},
        {"bit-flipped",
         [](const fs::path& f, const fs::path&) {
             // Opening for both reading and writing keeps the contents; writing alone would
             // truncate the file.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekg(static_cast<std::streamoff>(fs::file_size(f) / 3));
             const int c = io.get();
             // Reading moved the position on by one, and a file stream needs a seek between a read
             // and a write, so it goes back to the same byte.
             io.seekp(static_cast<std::streamoff>(fs::file_size(f) / 3));
             // Flips one bit and keeps the length: in a 900-byte file, byte 300 changes, for
             // example from 0x41 to 0x51.
             io.put(static_cast<char>(c ^ 0x10));
             return static_cast<bool>(io);
         },
         false},
        {"garbage",
         [](const fs::path& f, const fs::path&) {
             std::string noise(5000, '\0');
             unsigned x = 12345;
             // A fixed seed gives the same noise on each run. The unsigned product wraps, and the
             // shift takes higher bits because the low ones repeat quickly; the first byte is
             // 0xDC.
             for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
             std::ofstream(f, std::ios::binary | std::ios::trunc) << noise;
             return true;
         },
         true},
        {"whole, then NUL bytes",
         [](const fs::path& f, const fs::path&) {
             // Appending leaves the good contents whole, so a reader may accept the file or refuse
             // it for its tail.
             std::ofstream(f, std::ios::binary | std::ios::app) << std::string(4096, '\0');
             return true;
         },
         false},
        {"a folder",
         [=](const fs::path& f, const fs::path&) { return replace(f) && fs::create_directory(f); }, true},
        {"a FIFO",
         [=](const fs::path& f, const fs::path&) { return replace(f) && ::mkfifo(f.c_str(), 0600) == 0; },
         true},
        {"a link out of the folder",
         [](const fs::path& f, const fs::path& outside) {
             // The link leads to a good copy, so the file may well be used; what matters is that
             // the copy stays unchanged, which the test checks afterwards.
             fs::copy_file(f, outside, fs::copy_options::overwrite_existing);
             fs::remove(f);
             fs::create_symlink(outside, f);
             return true;
         },
         false},
        {"/dev/full",
         [=](const fs::path& f, const fs::path&) {
             replace(f);
             // Reading this device yields NUL bytes without end and writing to it fails as if the
             // disk were full, so a reader that waits for the end of the file would never return.
             fs::create_symlink("/dev/full", f);
             return true;
         },
         true},
        {"sparse 2 GB",
         [=](const fs::path& f, const fs::path&) {
             replace(f);
             std::ofstream(f, std::ios::binary).close();
             // The size is set without writing data, so the file claims 2147483648 bytes but takes
             // almost no disk space. The wide type matters: 2 << 30 overflows a 32-bit int.
             return resize(f, std::uintmax_t{2} << 30);
         },
         true},
        {"unreadable", [=](const fs::path& f, const fs::path&) { return ::chmod(f.c_str(), 0) == 0; }, !root},
        {"in an unsearchable folder",
         [=](const fs::path& f, const fs::path&) { return ::chmod(f.parent_path().c_str(), 0600) == 0; },
         !root},
        {"immutable", [](const fs::path& f, const fs::path&) { return SetImmutable(f, true); }, false},
    };
}

// Runs each file through each state: make a good one, harm it, open it as the game does, undo what
// would block the clean-up, then judge the messages and the outside file.
TEST(DamagedFiles, EveryFileTheGameOpensIsUsedOrRefusedByNameInEveryStateItCanBeLeftIn) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    for (const GameFile& file : GameFiles()) {
        for (const Kind& kind : Kinds()) {
            SCOPED_TRACE(std::string(file.name) + " " + kind.name);
            // A new folder for each pair keeps one case's damage from reaching the next. The
            // outside file sits beside the game's folder, not in it.
            TempFolder root{"tovira-damaged"};
            const fs::path folder = root.Path() / "folder", outside = root.Path() / "outside.bin";
            fs::create_directories(folder);
            file.makeGood(folder);
            const fs::path path = folder / file.name;
            // Guards against a name in the list that differs from what the maker wrote, which
            // would leave the harm working on nothing.
            ASSERT_TRUE(fs::exists(path));
            if (!kind.harm(path, outside)) continue;  // this machine cannot leave the file so
            // Taken after the harm, which may itself create the outside file, and before the open,
            // so that a difference comes from the open.
            const std::string outsideBefore = fs::exists(outside) ? Contents(outside) : "";

            const Opened opened = file.open(folder);

            ::chmod(folder.c_str(), 0755);
            // The folder's permissions come back first, or the path could not be reached. The flag
            // must go because an immutable file cannot be deleted, and symlink_status keeps a link
            // from being followed to its target.
            if (fs::is_regular_file(fs::symlink_status(path))) SetImmutable(path, false);
            bool named = false;
            for (const std::string& m : opened.messages)
                named = named || m.find(file.name) != std::string::npos;
            if (kind.said) {
                EXPECT_TRUE(named) << "no message names the file";
            }
            // Holds for each state, whatever `said` is: a file the game will not use must be named
            // in at least one message.
            if (!opened.usable && !named)
                ADD_FAILURE() << "refused without a word"
                              << (opened.messages.empty() ? std::string() : ": " + opened.messages[0]);
            for (const std::string& m : opened.messages) {
                // Bounds each message so that a damaged file's contents are not poured into the
                // log; a failure prints only the first 200 characters.
                EXPECT_LT(m.size(), 600u) << m.substr(0, 200);
                EXPECT_EQ(m.find('\n'), std::string::npos) << m;
            }
            if (fs::exists(outside)) {
                EXPECT_EQ(Contents(outside), outsideBefore) << "a file outside was written";
            }
        }
    }
    engine::Application::Reset();
}

}  // namespace
}  // namespace tovira::testing
