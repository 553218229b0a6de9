// The local cloud's ranking reads: the best 1000 and the count above a player's score, over
// stores of growing size, as the ranking screen asks for them.
#include <benchmark/benchmark.h>

#include <random>

#include "services/store/DocumentStore.h"

namespace {

using tovira::store::Document;
using tovira::store::DocumentStore;

// The generator starts from the constant 7, so calls with the same count write the same scores and
// runs stay comparable. Ids run from p0 to the count less one, so no two players share one.
std::unique_ptr<DocumentStore> Filled(int players) {
    auto store = DocumentStore::OpenMemory();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> score(0, 200000);
    for (int i = 0; i < players; ++i)
        store->Replace("Tovira", Document{"p" + std::to_string(i),
                                          {{"name", "player" + std::to_string(i)},
                                           {"score", std::int64_t{score(random)}},
                                           {"boss", std::int64_t{i % 9}}}});
    return store;
}

// The store is filled before the timed loop, so only the query is measured; the counter reports
// how many documents the last query left in the vector.
void BM_TopThousand(benchmark::State& state) {
    auto store = Filled(static_cast<int>(state.range(0)));
    std::vector<Document> documents;
    for (auto _ : state) {
        store->QueryDescending("Tovira", "score", 1000, documents);
        benchmark::DoNotOptimize(documents.data());
    }
    state.counters["documents"] = static_cast<double>(documents.size());
}
BENCHMARK(BM_TopThousand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scores spread evenly from 0 to 200000, so the bound of 150000 leaves about a quarter above it:
// near 25000 of 100000 players.
void BM_CountAbove(benchmark::State& state) {
    auto store = Filled(static_cast<int>(state.range(0)));
    std::int64_t count = 0;
    for (auto _ : state) {
        store->CountAbove("Tovira", "score", 150000, count);
        benchmark::DoNotOptimize(count);
    }
    state.counters["above"] = static_cast<double>(count);
}
BENCHMARK(BM_CountAbove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The id p42 is already among the 10000 filled in, so this measures writes to an existing id. The
// score rises each time, so no write repeats the one before.
void BM_Replace(benchmark::State& state) {
    auto store = Filled(10000);
    std::int64_t score = 0;
    for (auto _ : state)
        store->Replace("Tovira",
                       Document{"p42", {{"name", "x"}, {"score", ++score}, {"boss", std::int64_t{1}}}});
}
BENCHMARK(BM_Replace)->Unit(benchmark::kMicrosecond);

}  // namespace
