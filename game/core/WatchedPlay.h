#pragma once

#include <optional>
#include <string>

namespace tovira {

/// A kept best play downloaded from the ranking to be watched: the replay screen shows the one
/// `Next()` holds. While `watching`, the play on screen is somebody's record, not the player's:
/// it credits no coins and raises no best, and no record is taken of it.
struct WatchedPlay {
    std::string record;  // the record's bytes, as downloaded
    std::string name;    // the watched player's, as the ranking lists it
    int score = 0;

    static std::optional<WatchedPlay>& Next();
    static inline bool watching = false;
};

inline std::optional<WatchedPlay>& WatchedPlay::Next() {
    static std::optional<WatchedPlay> next;
    return next;
}

}  // namespace tovira
