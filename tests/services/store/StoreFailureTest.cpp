// The rule every SQLite store of the game shares: only a file SQLite finds damaged is moved
// aside. A file that cannot be written now (an I/O error, a full disk, a folder where its
// journal belongs, another owner) keeps its place and what it holds, the run goes on without
// writing it, and one line says why.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "services/analytics/AnalyticsEvent.h"
#include "services/analytics/EventQueue.h"
#include "services/store/DocumentStore.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using tovira::services::AnalyticsEvent;
using tovira::services::EventQueue;
using tovira::store::Document;
using tovira::store::DocumentStore;

namespace {

// One store seen at three moments on the same folder. `fill` writes a healthy file in the test
// process, `openFaulty` uses it in the child while the fault is in force, and `stillHolds` opens
// it again in the test process once the fault is undone.
struct Store {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> fill;
    /// In the faulty run: 0 when the store behaves, else a code the test explains.
    std::function<int(const fs::path&)> openFaulty;
    std::function<bool(const fs::path&)> stillHolds;
};

const Document kUser{"bce2c061", {{"name", "あおい"}, {"score", std::int64_t{120}}}};

// `file` must be the name the store itself gives its file in the folder, since the faults are laid
// on that path. The error codes differ between the two stores, so that one number names both the
// store's check and its meaning.
const Store kStores[] = {
    {"DocumentStore", DocumentStore::DefaultFileName,
     [](const fs::path& dir) { EXPECT_TRUE(DocumentStore::Open(dir).store->Replace("Users", kUser).ok); },
     [](const fs::path& dir) {
         auto opened = DocumentStore::Open(dir);
         if (opened.movedAside) return 1;
         // Under a fault the store must both admit that it does not keep this run and give a
         // reason, so either one missing is code 2.
         if (opened.persistent || opened.message.empty()) return 2;
         std::optional<Document> found;
         // The document saved before the fault must still be readable. `found` is checked apart
         // from `ok`, so a request that succeeds without finding anything also counts as a
         // failure.
         if (!opened.store->Get("Users", kUser.id, found).ok || !found) return 3;
         if (!opened.store->Replace("Users", {"another", {}}).ok) return 4;
         return 0;
     },
     [](const fs::path& dir) {
         auto opened = DocumentStore::Open(dir);
         std::optional<Document> found;
         return opened.persistent && opened.store->Get("Users", kUser.id, found).ok && found &&
                found->fields == kUser.fields;
     }},
    {"EventQueue", EventQueue::FileName,
     [](const fs::path& dir) {
         EXPECT_TRUE(EventQueue::Open(dir)->Append(AnalyticsEvent::Make("s", "analytics", "game_over", {})));
     },
     [](const fs::path& dir) {
         // Subscribed before the queue is opened, so that the line logged by `Open` itself is
         // counted. By default only errors are kept.
         tovira::testing::LogCapture log;
         auto queue = EventQueue::Open(dir);
         if (log.messages.size() != 1) return 5;
         for (int i = 0; i < 50; ++i)
             queue->Append(AnalyticsEvent::Make("s", "analytics", "coin_get_single", {}));
         // The count must still be 1 after fifty appends: the line from the opening and nothing
         // for the events.
         if (log.messages.size() != 1) return 6;
         return 0;
     },
     [](const fs::path& dir) {
         tovira::testing::LogCapture log;
         auto queue = EventQueue::Open(dir);
         // Exactly the one event from `fill` may be there. More would mean that the faulty run
         // reached the file, fewer that it lost something.
         return !queue->IsInMemory() && queue->Count() == 1 && log.messages.empty();
     }},
};

// A fault in three parts. `before` and `after` act on the files from the test process, while
// `inChild` changes the process itself (its limits or its user) and so may run only in the forked
// child.
struct Fault {
    const char* name;
    std::function<void(const fs::path& file)> before;  // in the test
    std::function<bool()> inChild;                     // false when the fault cannot be made
    std::function<void(const fs::path& file)> after;
};

const Fault kFaults[] = {
    {"AFolderWhereTheJournalBelongs",
     [](const fs::path& file) { fs::create_directory(file.string() + "-wal"); }, [] { return true; },
     [](const fs::path& file) { fs::remove(file.string() + "-wal"); }},
    {"AFullDisk", [](const fs::path&) {},
     [] {
         // A file-size limit of 0 fails every write that grows a file, as a full disk does.
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit none{0, 0};
         return setrlimit(RLIMIT_FSIZE, &none) == 0;
     },
     [](const fs::path&) {}},
    {"AFileOfAnotherOwner",
     [](const fs::path& file) {
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     [] { return tovira::testing::BecomeOtherUser(); },
     [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); }},
    {"AFolderOfAnotherOwner",
     [](const fs::path& file) {
         using fs::perms;
         // The saves are made for their owner alone; this owner has shared them on purpose.
         for (const auto& entry : fs::directory_iterator(file.parent_path())) {
             fs::permissions(entry.path(), perms::group_read | perms::others_read, fs::perm_options::add);
         }
         fs::permissions(file.parent_path(), perms::owner_read | perms::owner_exec | perms::group_read |
                                                 perms::group_exec | perms::others_read | perms::others_exec);
     },
     [] { return tovira::testing::BecomeOtherUser(); },
     [](const fs::path& file) { fs::permissions(file.parent_path(), fs::perms::all); }},
};

// GoogleTest finds these by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Store& store, std::ostream* out) { *out << store.name; }
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

bool AnythingMovedAside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

class StoreFailure : public ::testing::TestWithParam<std::tuple<Store, Fault>> {};

}  // namespace

TEST_P(StoreFailure, KeepsAHealthyFileInPlaceAndSaysWhyOnce) {
    // Named, not bound as a pair: clang 14's lambdas cannot capture structured bindings.
    const Store& store = std::get<0>(GetParam());
    const Fault& fault = std::get<1>(GetParam());
    tovira::testing::TempFolder folder;
    const fs::path file = folder.Path() / store.file;
    fs::permissions(folder.Path(), fs::perms::all, fs::perm_options::add);
    store.fill(folder.Path());
    fault.before(file);
    const int code = tovira::testing::RunChild([&] {
        if (!fault.inChild()) return 10;
        return store.openFaulty(folder.Path());
    });
    fault.after(file);
    EXPECT_EQ(code, 0) << "1 moved aside, 2 said nothing or claims to keep this run, 3 the saved documents "
                          "are not used, 4 calls fail, 5 not one line at open, 6 a line per event";
    EXPECT_FALSE(AnythingMovedAside(folder.Path()));
    EXPECT_TRUE(store.stillHolds(folder.Path())) << "the file is as the last run left it";
}

// Two stores times four faults make eight tests, with names such as DocumentStore_AFullDisk.
INSTANTIATE_TEST_SUITE_P(Cases, StoreFailure,
                         ::testing::Combine(::testing::ValuesIn(kStores), ::testing::ValuesIn(kFaults)),
                         [](const auto& instance) {
                             return std::string(std::get<0>(instance.param).name) + "_" +
                                    std::get<1>(instance.param).name;
                         });
