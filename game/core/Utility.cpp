/*
 * Draws random numbers from one generator shared by all callers and tells the local time that
 * seeds it. Both `Random` calls seed on demand through `EnsureSeeded`, so a seed set by `Seed` or
 * `StartPlay` holds until `Unseed` clears the flag.
 */
#include "game/core/Utility.h"

#include <chrono>
#include <ctime>

namespace tovira {

bool Utility::randomInit = false;
Utility::Xorshift128 Utility::state;

void Utility::Xorshift128::Seed(std::uint64_t seed) {
    // This non-zero constant keeps the state from ever being all zeros, from which a xorshift
    // yields nothing but zeros.
    x = 521288629u;
    y = static_cast<std::uint32_t>(seed >> 32);
    z = static_cast<std::uint32_t>(seed & 0xffffffffu);
    w = x ^ z;
}

std::uint32_t Utility::Xorshift128::Next() {
    const std::uint32_t t = x;
    x = y;
    y = z;
    z = w;
    const std::uint32_t s = t ^ (t << 11);
    w = w ^ (w >> 19) ^ s ^ (s >> 8);
    return w;
}

std::uint64_t Utility::LocalTicks() {
    constexpr std::uint64_t kUnixEpochTicks = 621355968000000000ull;
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // The offset is in seconds: 9 hours east is 32400, which adds 324000000000 ticks.
    const std::int64_t offsetTicks = static_cast<std::int64_t>(local.tm_gmtoff) * 10000000;
    return kUnixEpochTicks + static_cast<std::uint64_t>(sinceEpoch / 100 + offsetTicks);
}

void Utility::Seed(std::uint64_t seed) {
    state.Seed(seed);
    randomInit = true;
}

std::uint64_t Utility::StartPlay(std::optional<std::uint64_t> fixed) {
    EnsureSeeded();
    const std::uint64_t seed =
        fixed ? *fixed
              : (static_cast<std::uint64_t>(state.Next()) << 32) | static_cast<std::uint64_t>(state.Next());
    Seed(seed);
    return seed;
}

void Utility::EnsureSeeded() {
    if (randomInit) return;
    state.Seed(LocalTicks());
    randomInit = true;
}

int Utility::Random(int start, int end) {
    EnsureSeeded();
    // Counted in 64 bits, as the full int range holds 2^32 values. From 3 to 7, n is 5 and the
    // remainder 0 to 4. The check below also keeps n = 0 from dividing.
    const std::int64_t n = static_cast<std::int64_t>(end) - start + 1;
    if (n <= 0) return start;
    return static_cast<int>(start + static_cast<std::int64_t>(static_cast<std::uint64_t>(state.Next()) % n));
}

float Utility::Random(float start, float end) {
    EnsureSeeded();
    const int a = static_cast<int>(start * 1000000.0f);
    const int b = static_cast<int>(end * 1000000.0f);
    return static_cast<float>(Random(a, b)) / 1000000.0f;
}

}  // namespace tovira
