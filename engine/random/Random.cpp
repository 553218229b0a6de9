/*
 * Maps raw 32-bit draws from one shared generator onto ranges, so every draw shifts the results of
 * later callers.
 */
#include "engine/random/Random.h"

namespace engine {

void Random::InitState(std::uint32_t seed) { generator.seed(seed); }

float Random::Value() { return static_cast<float>(static_cast<double>(generator()) / 4294967295.0); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    // An empty range consumes no draw.
    if (max <= min) return min;
    // Widened before subtracting, since max - min can overflow int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>((generator() * span) >> 32));
}

}  // namespace engine
