#pragma once

#include <cstdint>
#include <optional>

namespace tovira {

/// The game's own random numbers (Marsaglia's xorshift128), seeded once per run from the
/// clock at first use (unless `Seed` came first): numbers that differ from play to play. The course uses its
/// own seeded generator instead.
class Utility {
public:
    /// The generator itself, exposed so that its sequence can be checked.
    struct Xorshift128 {
        std::uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
        /// x = 521288629, y and z the upper and lower halves of `seed`, w = x ^ z.
        void Seed(std::uint64_t seed);
        std::uint32_t Next();
    };

    /// A value from `start` to `end`, both included (callers pass end >= start).
    static int Random(int start, int end);
    /// A value from `start` to `end`, both included, in steps of 0.000001.
    static float Random(float start, float end);

    /// Seeds the generator from `seed` instead of the clock, so that a run can be replayed
    /// (`--seed`); the sequence then depends on nothing else.
    static void Seed(std::uint64_t seed);
    /// Forgets the seed: the next number seeds the generator from the clock again.
    static void Unseed() { randomInit = false; }

    /// At the start of a play: seeds the generator with `fixed`, or else with a seed drawn
    /// from it, and returns the seed, so that a record of the play can start it the same way.
    static std::uint64_t StartPlay(std::optional<std::uint64_t> fixed);

    /// The current local date and time in ticks: 100-nanosecond units since 0001-01-01.
    static std::uint64_t LocalTicks();

private:
    static void EnsureSeeded();
    static bool randomInit;
    static Xorshift128 state;
};

}  // namespace tovira
