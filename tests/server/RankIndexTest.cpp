// The in-memory counts behind places: they must agree with a plain count through block
// splits and removals, and an answer must count every write finished before it was asked.
#include "server/RankIndex.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <random>

namespace tovira::server {
namespace {

TEST(ValueCountsTest, AgreesWithAPlainCountThroughSplitsAndRemovals) {
    ValueCounts counts;
    std::map<int32_t, int64_t> model;
    auto above = [&](int64_t value) {
        int64_t sum = 0;
        for (const auto& [v, n] : model) sum += v > value ? n : 0;
        return sum;
    };
    std::mt19937 random(11);
    // Enough distinct values to split blocks many times; the ends of the range are there too,
    // and a narrow band of values so that counts climb and fall back to nothing.
    for (int step = 0; step < 20000; ++step) {
        int32_t value = step % 3 == 0   ? static_cast<int32_t>(random() % 50)
                        : step % 7 == 0 ? (step % 2 ? 0 : 2147483647)
                                        : static_cast<int32_t>(random() % 2147483647u);
        int64_t delta = model.contains(value) && random() % 2 ? -model[value] : 1 + random() % 3;
        counts.Add(value, delta);
        if ((model[value] += delta) == 0) model.erase(value);
        if (step % 997 == 0 || step == 19999) {
            for (int64_t probe : {int64_t{-5}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{25}, int64_t{49},
                                  int64_t{1} << 30, int64_t{2147483646}, int64_t{2147483647},
                                  int64_t{1} << 40, static_cast<int64_t>(random() % 2147483647u)}) {
                ASSERT_EQ(counts.Above(probe), above(probe)) << "step " << step << " above " << probe;
            }
        }
    }
    // Take everything away again: nothing is left anywhere.
    for (const auto& [value, n] : model) counts.Add(value, -n);
    EXPECT_EQ(counts.Above(-1), 0);
    EXPECT_EQ(counts.Total(), 0);
}

TEST(RankIndexTest, AnAnswerCountsEveryWriteFinishedBeforeItWasAsked) {
    // The store as the index sees it: a number and the changes up to it. The first read of the
    // changes is held until a write has finished and a second answer was asked for.
    std::mutex mutex;
    int64_t seq = 0;
    std::vector<RankChange> log;
    std::promise<void> holdFirst, firstStarted;
    bool first = true;
    RankIndex::Reader reader;
    reader.everything = [&] { return RankIndex::Everything{"0", {}}; };
    reader.changes = [&](const std::string& point, bool) -> std::optional<RankIndex::Changes> {
        int64_t after = std::stoll(point);
        bool hold = false;
        {
            std::lock_guard guard(mutex);
            hold = std::exchange(first, false);
        }
        RankIndex::Changes read;
        {
            std::lock_guard guard(mutex);
            read.point = std::to_string(seq);
            for (const auto& change : log) {
                if (change.seq > after) read.changes.push_back(change);
            }
        }
        if (hold) {
            firstStarted.set_value();
            holdFirst.get_future().wait();  // answers what it saw before the write
        }
        return read;
    };
    RankIndex index;
    EXPECT_EQ(index.Above(RankingField::Score, 0, reader), 0);  // loads: nothing yet

    auto early = std::async(std::launch::async, [&] { return index.Above(RankingField::Score, 0, reader); });
    firstStarted.get_future().wait();
    {
        std::lock_guard guard(mutex);
        log.push_back({++seq, 0, 7, 1});
    }
    auto late = std::async(std::launch::async, [&] { return index.Above(RankingField::Score, 0, reader); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it wait behind the held read
    holdFirst.set_value();
    EXPECT_EQ(early.get(), 0);  // asked before the write: either answer is right, this one is sure
    EXPECT_EQ(late.get(), 1);
}

TEST(RankIndexTest, AFailedReadOfTheStoreIsThrownAndTheNextCallReadsAgain) {
    int calls = 0;
    RankIndex::Reader reader;
    reader.changes = [&](const std::string& point, bool) { return RankIndex::Changes{point, {}}; };
    reader.everything = [&] {
        if (++calls == 1) throw StoreError("store: away");
        RankIndex::Everything all;
        all.point = "3";
        all.counts = {{0, 0, 5, 2}, {0, 1, 9, 4}, {0, 0, 8, 1}};
        return all;
    };
    RankIndex index;
    EXPECT_THROW(index.Above(RankingField::Score, 0, reader), StoreError);
    EXPECT_EQ(index.Above(RankingField::Score, 5, reader), 1);
    EXPECT_EQ(index.Above(RankingField::Boss, 0, reader), 4);
}

// A caller's own read (its token, its value) is made exactly once, after the call began: with the
// changes when it reads them for everyone, else alone. A caller that must not wait gives up,
// having read nothing of its own, rather than wait for another caller or read every count.
TEST(RankIndexTest, ACallersOwnReadIsMadeOnceAndACallerThatMustNotWaitGivesUp) {
    struct Trips {
        int own = 0, changesWithOwn = 0, changesAlone = 0, everything = 0;
    };
    struct Case {
        const char* name;
        bool loaded;   // the counts were read before
        bool follows;  // the changes since can be had whole
        bool mayWait;
        bool done;
        Trips trips;
    };
    const Case cases[] = {
        {"nobody reads: its own read goes with the changes", true, true, false, true, {0, 1, 0, 0}},
        {"the same for a caller that may wait", true, true, true, true, {0, 1, 0, 0}},
        {"the first call reads alone, then every count", false, true, true, true, {1, 0, 0, 1}},
        {"the first call gives up unless it may wait", false, true, false, false, {0, 0, 0, 0}},
        {"fallen behind: every count again", true, false, true, true, {0, 1, 0, 1}},
        {"fallen behind: given up unless it may wait", true, false, false, false, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trips trips;
        bool follows = true;
        RankIndex::Reader reader;
        reader.own = [&] { ++trips.own; };
        reader.changes = [&](const std::string& point, bool own) -> std::optional<RankIndex::Changes> {
            ++(own ? trips.changesWithOwn : trips.changesAlone);
            if (!follows) return std::nullopt;
            return RankIndex::Changes{point, {{0, 0, 9, 1}}};
        };
        reader.everything = [&] {
            ++trips.everything;
            return RankIndex::Everything{"1", {{0, 0, 5, 2}}};
        };
        RankIndex index;
        if (c.loaded) {
            index.Above(RankingField::Score, 0, reader);
            trips = {};
        }
        follows = c.follows;
        auto answer = index.Above(
            RankingField::Score, [] { return std::optional<int64_t>(4); }, reader, c.mayWait);
        EXPECT_EQ(answer.done, c.done);
        EXPECT_EQ(trips.own, c.trips.own);
        EXPECT_EQ(trips.changesWithOwn, c.trips.changesWithOwn);
        EXPECT_EQ(trips.changesAlone, c.trips.changesAlone);
        EXPECT_EQ(trips.everything, c.trips.everything);
        if (!c.done) {
            // What gave up left nothing behind: a caller that may wait still gets it right.
            follows = true;
            EXPECT_EQ(index.Above(RankingField::Score, 4, reader), c.loaded ? 3 : 2);
        }
    }
}

TEST(RankIndexTest, WhileAnotherCallerReadsOneThatMayWaitReadsAloneAndOneThatMayNotGivesUp) {
    std::promise<void> hold, holding, ownRead;
    std::atomic<int> own{0}, reads{0};
    bool loaded = false;
    RankIndex::Reader reader;
    reader.own = [&] {
        if (loaded && ++own == 1) ownRead.set_value();
    };
    reader.everything = [&] { return RankIndex::Everything{"0", {}}; };
    reader.changes = [&](const std::string& point, bool) -> std::optional<RankIndex::Changes> {
        if (++reads == 1) {
            holding.set_value();
            hold.get_future().wait();
        }
        return RankIndex::Changes{point, {}};
    };
    RankIndex index;
    index.Above(RankingField::Score, 0, reader);
    loaded = true;
    auto first = std::async(std::launch::async, [&] { return index.Above(RankingField::Score, 0, reader); });
    holding.get_future().wait();
    auto hurried = index.Above(
        RankingField::Score, [] { return std::optional<int64_t>(0); }, reader, false);
    EXPECT_FALSE(hurried.done);
    EXPECT_EQ(own.load(), 0) << "a caller that gave up read nothing of its own";
    auto patient = std::async(std::launch::async, [&] {
        return index.Above(
            RankingField::Score, [] { return std::optional<int64_t>(0); }, reader, true);
    });
    // Its own read alone means it found the held read running, and waits behind it.
    ASSERT_EQ(ownRead.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    hold.set_value();
    EXPECT_TRUE(patient.get().done);
    first.get();
    EXPECT_EQ(own.load(), 1) << "the waiting caller read its own alone, once";
    EXPECT_EQ(reads.load(), 2) << "and the changes were read again after it arrived";
}

}  // namespace
}  // namespace tovira::server
