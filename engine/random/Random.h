#pragma once

#include <cstdint>
#include <random>

namespace engine {

/// The engine's seedable random generator, shared by whoever needs a reproducible sequence
/// (the same seed gives the same draws on every machine). Main thread only.
class Random {
public:
    /// Restarts the sequence from `seed`.
    static void InitState(std::uint32_t seed);
    /// A value in [min, max], both included.
    static float Range(float min, float max);
    /// A value in [min, max): max itself is never drawn; `min` when the range is empty.
    static int Range(int min, int max);
    /// A value in [0, 1].
    static float Value();

private:
    // The standard fixes mt19937's sequence; the conversions below are ours, so draws do not
    // depend on the library's distributions.
    static inline std::mt19937 generator{5489u};
};

}  // namespace engine
