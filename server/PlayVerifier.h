#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tovira::server {

/// Plays a play's record again in a separate process, on the game's own simulation, and says
/// what it scored. The process runs the program named for the record's game version
/// (`tovira --headless --replay`), with limits on processor time, memory, wall time and
/// output, so that a hostile record can only fail its own verification.
class PlayVerifier {
public:
    /// AddressSanitizer reserves terabytes of address space for its shadow, so a game built with
    /// it (the one beside a sanitizer build of this server) cannot start under any address-space
    /// limit: such a build replays without one.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool AddressSpaceCanBeLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool AddressSpaceCanBeLimited = false;
#else
    static constexpr bool AddressSpaceCanBeLimited = true;
#endif
#else
    static constexpr bool AddressSpaceCanBeLimited = true;
#endif

    struct Limits {
        double cpuSeconds = 30.0;
        double wallSeconds = 60.0;
        std::size_t memoryBytes = std::size_t{1} << 30;
        std::size_t outputBytes = 64 * 1024;
    };
    /// Why a record was not verified.
    enum class Refusal {
        None,
        Unparsable,  // not a record, damaged, or one the game cannot play (a ship it lacks)
        Version,     // of a game version this server has no verifier for
        Tables,      // recorded with other designer tables than the verifier's
        Rejected,    // the replay ran out of its limits or failed
    };
    struct Verdict {
        /// The play replayed: `score` and `boss` are what it reached.
        bool verified = false;
        Refusal refusal = Refusal::None;
        int score = 0;
        int boss = 0;
        /// Why not, for the player (the 422's reason).
        std::string reason;
    };

    /// `programs`: the program that replays each accepted game version.
    PlayVerifier(std::map<std::string, std::string> programs, Limits limits);

    /// Replays `record`; never throws for what the record holds.
    Verdict Verify(std::string_view record) const;

    /// The game version a record names on its second line, or nothing when it names none.
    static std::optional<std::string> RecordVersion(std::string_view record);

    /// What the first lines of a record claim, read before any replay (the game reads the
    /// whole record again, as hostile input).
    struct Header {
        std::string version;
        int64_t courseSeed = 0;
        int64_t randomSeed = 0;  // the seed of the game's own numbers (drops, enemy fire)
        int64_t ticks = 0;       // the play's length, in ticks of 1/60 s
    };
    /// Nothing when those lines are not there as a record writes them.
    static std::optional<Header> ReadHeader(std::string_view record);
    bool Accepts(const std::string& version) const { return programs_.contains(version); }
    /// The accepted versions, comma-separated.
    std::string Accepted() const;

private:
    std::map<std::string, std::string> programs_;
    Limits limits_;
};

}  // namespace tovira::server
