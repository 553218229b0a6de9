/*
 * Checks that the content cache keeps one shared object per key, both when a maker asks the cache
 * for another entry and when several threads ask at once. The cache is static, so the fixture
 * clears it after each test.
 */
#include "content/kit/ContentCache.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tovira::content {
namespace {

class ContentCacheTest : public ::testing::Test {
protected:
    ~ContentCacheTest() override { ContentCache::Clear(); }
};

TEST_F(ContentCacheTest, MakesOnceAndAMakerMayAskForOtherEntries) {
    int made = 0;
    auto inner = [&] { return std::make_shared<int>(++made); };
    // Calls Get from inside a maker, which would deadlock if the cache held a plain lock while
    // making. The inner value 1 plus 10 gives 11.
    auto outer = [&] { return std::make_shared<int>(*ContentCache::Get<int>("test/inner", inner) + 10); };
    EXPECT_EQ(*ContentCache::Get<int>("test/outer", outer), 11);
    EXPECT_EQ(*ContentCache::Get<int>("test/outer", outer), 11);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(ContentCache::Contains("test/inner"));
}

// A worker makes the content while the main thread may ask for the same entries.
TEST_F(ContentCacheTest, ThreadsAskingAtOnceAllGetTheOneKept) {
    constexpr int Threads = 4, Keys = 50;
    std::vector<std::vector<std::shared_ptr<int>>> got(Threads);
    std::atomic<int> made{0};
    // Other suites' content may already be kept.
    const std::size_t before = ContentCache::Size();
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int k = 0; k < Keys; ++k)
                got[t].push_back(ContentCache::Get<int>("test/" + std::to_string(k), [&] {
                    ++made;
                    return std::make_shared<int>(k);
                }));
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(ContentCache::Size(), before + static_cast<std::size_t>(Keys));
    // Racing threads may each run the maker for a key, so between 50 and 200 calls are possible;
    // the pointers compared below must still agree.
    EXPECT_GE(made.load(), Keys);
    for (int t = 1; t < Threads; ++t)
        for (int k = 0; k < Keys; ++k) EXPECT_EQ(got[t][k], got[0][k]) << "key " << k;
}

}  // namespace
}  // namespace tovira::content
