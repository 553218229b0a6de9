#pragma once

#include <cstddef>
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
    struct Limits {
        double cpuSeconds = 30.0;
        double wallSeconds = 60.0;
        std::size_t memoryBytes = std::size_t{1} << 30;
        std::size_t outputBytes = 64 * 1024;
    };
    struct Verdict {
        /// The play replayed: `score` and `boss` are what it reached.
        bool verified = false;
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
    /// The accepted versions, comma-separated.
    std::string Accepted() const;

private:
    std::map<std::string, std::string> programs_;
    Limits limits_;
};

}  // namespace tovira::server
