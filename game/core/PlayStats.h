#pragma once

#include <array>
#include <cstddef>

namespace tovira {

/// Counts of the current run's course, for the run summary: objects placed on the course,
/// and those broken, rammed or taken by the ship (not those cleared away behind it); ordinary
/// enemy ships sunk, and boss battles begun.
struct PlayStats {
    static inline int placed = 0;
    static inline int destroyed = 0;
    static inline int enemiesSunk = 0;
    static inline int bossesMet = 0;
    static void Reset() { placed = destroyed = enemiesSunk = bossesMet = 0; }

    /// The run trace's name of an enemy type: "small", "medium", "big", "boss".
    static const char* EnemyKindName(std::size_t type) {
        static constexpr std::array<const char*, 4> names{"small", "medium", "big", "boss"};
        return type < names.size() ? names[type] : "?";
    }
};

}  // namespace tovira
