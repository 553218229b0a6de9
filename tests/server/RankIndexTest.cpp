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
    reader.changes = [&](const std::string& point) -> std::optional<RankIndex::Changes> {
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
    reader.changes = [&](const std::string& point) { return RankIndex::Changes{point, {}}; };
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

}  // namespace
}  // namespace tovira::server
