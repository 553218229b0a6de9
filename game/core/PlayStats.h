#pragma once

namespace tovira {

/// Counts of the current run's course, for the run summary: objects placed on the course,
/// and those broken, rammed or taken by the ship (not those cleared away behind it).
struct PlayStats {
    static inline int placed = 0;
    static inline int destroyed = 0;
    static void Reset() { placed = destroyed = 0; }
};

}  // namespace tovira
