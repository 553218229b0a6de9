/*
 * Exercises the document store over files in a temporary folder and in memory. Opening is judged
 * by what it reports: whether the store is persistent, a message, and where a damaged file was
 * moved. The other tests cover the order of a ranking and the names, texts and limits that a write
 * or query refuses. Tests that reopen a file close the earlier store first.
 */
#include "services/store/DocumentStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/services/support/TempFolder.h"

namespace fs = std::filesystem;
using tovira::store::Document;
using tovira::store::DocumentStore;
using tovira::store::Fields;

namespace {

// Reduces a ranking to its ids in the same order, so one comparison checks both membership and
// order.
std::vector<std::string> Ids(const std::vector<Document>& documents) {
    std::vector<std::string> ids;
    for (const auto& d : documents) ids.push_back(d.id);
    return ids;
}

class DocumentStoreFile : public ::testing::Test {
protected:
    tovira::testing::TempFolder folder;
    fs::path File() const { return folder.Path() / DocumentStore::DefaultFileName; }
};

}  // namespace

TEST_F(DocumentStoreFile, DocumentsSurviveAReopenAndTheFileIsInWalMode) {
    {
        // The inner scope closes this store before the file is opened again below, so what is
        // found there has come through the file.
        auto opened = DocumentStore::Open(folder.Path());
        ASSERT_TRUE(opened.persistent) << opened.message;
        EXPECT_EQ(opened.message, "");
        ASSERT_TRUE(
            opened.store->Replace("Tovira", {"a", {{"name", "あおい"}, {"score", std::int64_t{5}}}}).ok);
        ASSERT_TRUE(opened.store->Replace("Tovira", {"gone", {{"score", std::int64_t{9}}}}).ok);
        ASSERT_TRUE(opened.store->Delete("Tovira", "gone").ok);
    }
    auto reopened = DocumentStore::Open(folder.Path());
    std::optional<Document> found;
    ASSERT_TRUE(reopened.store->Get("Tovira", "a", found).ok);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fields, (Fields{{"name", "あおい"}, {"score", std::int64_t{5}}}));
    // found still holds document a here, so a read of a missing document must return ok and also
    // clear it.
    ASSERT_TRUE(reopened.store->Get("Tovira", "gone", found).ok);
    EXPECT_FALSE(found);
    std::vector<Document> ranked;
    ASSERT_TRUE(reopened.store->QueryDescending("Tovira", "score", 10, ranked).ok);
    EXPECT_EQ(Ids(ranked), std::vector<std::string>{"a"}) << "a deleted document leaves the ranking too";

    std::ifstream header(File(), std::ios::binary);
    // Twenty bytes are enough to reach offset 18, where SQLite keeps the format number checked
    // below.
    char bytes[20] = {};
    header.read(bytes, sizeof bytes);
    EXPECT_EQ(bytes[18], 2) << "file format 2 is WAL";
}

TEST_F(DocumentStoreFile, ADamagedFileIsMovedAsideWithOneClearErrorAndAFreshStoreStarts) {
    {
        std::ofstream junk(File(), std::ios::binary);
        junk << std::string(8192, 'x');
    }
    auto opened = DocumentStore::Open(folder.Path());
    ASSERT_TRUE(opened.persistent) << opened.message;
    ASSERT_TRUE(opened.movedAside);
    EXPECT_TRUE(fs::exists(*opened.movedAside));
    EXPECT_EQ(fs::file_size(*opened.movedAside), 8192u) << "the damaged file is kept as it was";
    EXPECT_NE(opened.message.find(File().string()), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find(opened.movedAside->string()), std::string::npos) << opened.message;
    EXPECT_TRUE(opened.store->Replace("Tovira", {"a", {}}).ok);

    // A second damage in the same second gets a name of its own.
    opened.store.reset();
    {
        // A length of 4096 tells this damage from the first: had it replaced the earlier copy, the
        // size check at the end would see 4096 and not 8192.
        std::ofstream junk(File(), std::ios::binary | std::ios::trunc);
        junk << std::string(4096, 'y');
    }
    auto again = DocumentStore::Open(folder.Path());
    ASSERT_TRUE(again.movedAside);
    EXPECT_NE(*again.movedAside, *opened.movedAside);
    EXPECT_EQ(fs::file_size(*opened.movedAside), 8192u) << "an earlier damaged copy is never overwritten";
}

TEST_F(DocumentStoreFile, AFileOfANewerVersionIsLeftAloneAndTheRunKeepsNothing) {
    {
        auto opened = DocumentStore::Open(folder.Path());
        ASSERT_TRUE(opened.store->Replace("Tovira", {"a", {}}).ok);
    }
    // The store above is closed by now. Only the schema number is raised, so the file stays a
    // sound database and the refusal has to come from the version.
    ASSERT_TRUE(tovira::testing::ExecSql(File(), "UPDATE meta SET value = 99 WHERE key = 'schema'"));
    auto opened = DocumentStore::Open(folder.Path());
    EXPECT_FALSE(opened.persistent);
    EXPECT_FALSE(opened.movedAside) << "a sound file of a newer version is not damage";
    EXPECT_NE(opened.message.find("newer version"), std::string::npos) << opened.message;
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(DocumentStoreFile, AFolderThatCannotBeWrittenLeavesAStoreInMemory) {
    // A file where the folder should be: no folder can be made there, not even by root.
    std::ofstream(folder.Path() / "file") << "x";
    auto opened = DocumentStore::Open(folder.Path() / "file");
    EXPECT_FALSE(opened.persistent);
    // Opening falls back instead of failing: there is a store to use, while persistent is false
    // and the message tells why.
    ASSERT_TRUE(opened.store);
    EXPECT_NE(opened.message.find("cannot be written"), std::string::npos) << opened.message;
    EXPECT_TRUE(opened.store->Replace("Tovira", {"a", {}}).ok) << "the run goes on in memory";
}

TEST(DocumentStore, EqualValuesRankByWhoReachedThemFirst) {
    auto store = DocumentStore::OpenMemory();
    // ASSERT_TRUE returns from the lambda alone, so after a failed write the test still goes on
    // with its next line.
    auto put = [&](const std::string& id, std::int64_t score, const std::string& name = "n") {
        ASSERT_TRUE(store->Replace("Tovira", {id, {{"score", score}, {"name", name}}}).ok);
    };
    // z, b and a reach 500 in that order, and m stays below with 300. Ids do not break the tie, or
    // a would come first.
    put("z", 500);
    put("b", 500);
    put("m", 300);
    put("a", 500);
    put("z", 500, "renamed");  // the same score again keeps its place
    std::vector<Document> ranked;
    ASSERT_TRUE(store->QueryDescending("Tovira", "score", 10, ranked).ok);
    EXPECT_EQ(Ids(ranked), (std::vector<std::string>{"z", "b", "a", "m"}));
    put("z", 400);
    // Dropping to 400 gave up the old place, so z now ranks behind b and a but still before m.
    put("z", 500);  // reached again, now the latest
    ASSERT_TRUE(store->QueryDescending("Tovira", "score", 10, ranked).ok);
    EXPECT_EQ(Ids(ranked), (std::vector<std::string>{"b", "a", "z", "m"}));
}

TEST(DocumentStore, HostileNamesAreRefusedAndHostileTextIsKeptAsWritten) {
    auto store = DocumentStore::OpenMemory();
    const std::string hostile = "x'); DROP TABLE documents; --";
    struct Case {
        const char* what;
        std::string collection, id, field;
    };
    // Each case has one unfit name beside valid ones, so its refusal can be put down to that name.
    for (const Case& c : {Case{"collection", hostile, "a", "score"}, Case{"id", "Tovira", hostile, "score"},
                          Case{"field", "Tovira", "a", hostile}, Case{"empty id", "Tovira", "", "score"},
                          Case{"path id", "Tovira", "../a", "score"},
                          Case{"long id", "Tovira", std::string(129, 'a'), "score"},
                          Case{"long field", "Tovira", "a", std::string(65, 'f')}}) {
        const auto outcome = store->Replace(c.collection, {c.id, {{c.field, std::int64_t{1}}}});
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_FALSE(outcome.error.empty()) << c.what;
    }
    std::vector<Document> ranked;
    EXPECT_FALSE(store->QueryDescending("Tovira", hostile, 10, ranked).ok);
    // Zero, a negative number and one more than the maximum are refused as errors and not clamped
    // into range.
    for (int limit : {0, -1, DocumentStore::MaxQueryLimit + 1})
        EXPECT_FALSE(store->QueryDescending("Tovira", "score", limit, ranked).ok) << limit;

    // A double cannot hold INT64_MAX, 9223372036854775807, exactly, so the comparison below would
    // catch a score that had passed through one.
    const Fields fields{{"name", hostile + "\"\\\n\t😀"}, {"score", std::int64_t{INT64_MAX}}};
    ASSERT_TRUE(store->Replace("Tovira", {"a", fields}).ok);
    std::optional<Document> found;
    ASSERT_TRUE(store->Get("Tovira", "a", found).ok);
    EXPECT_EQ(found->fields, fields);
}

TEST(DocumentStore, DocumentsBeyondItsLimitsAreRefusedNamingTheField) {
    auto store = DocumentStore::OpenMemory();
    Fields many;
    // The loop includes the limit itself and so makes one field too many: a limit of 3 would give
    // f0 to f3, four fields.
    for (std::size_t i = 0; i <= DocumentStore::MaxFieldCount; ++i)
        many["f" + std::to_string(i)] = std::int64_t{1};
    struct Case {
        const char* what;
        Fields fields;
        // What the error has to mention: the name of the unfit field, or the word "fields" when
        // there are too many of them.
        const char* named;
    };
    for (const Case& c :
         {Case{"long text", {{"name", std::string(DocumentStore::MaxTextLength + 1, 'a')}}, "name"},
          Case{"not UTF-8", {{"name", std::string("\xff\xfe")}}, "name"},
          Case{"an overlong form", {{"name", std::string("a\xc0\xaf")}}, "name"},
          Case{"a surrogate", {{"name", std::string("\xed\xa0\x80")}}, "name"},
          Case{"a cut sequence", {{"name", std::string("\xe3\x81")}}, "name"},
          Case{"beyond U+10FFFF", {{"name", std::string("\xf4\x90\x80\x80")}}, "name"},
          Case{"too many fields", many, "fields"}}) {
        const auto outcome = store->Replace("Tovira", {"a", c.fields});
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_NE(outcome.error.find(c.named), std::string::npos) << c.what << ": " << outcome.error;
    }
    std::optional<Document> found;
    // Every case above wrote to the id a, so one read covers them all.
    ASSERT_TRUE(store->Get("Tovira", "a", found).ok);
    EXPECT_FALSE(found) << "nothing of a refused document is written";
}
