#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/field/ItemGenerator.h"
#include "game/field/RouteManager.h"

namespace tovira {
class UiController;
}

namespace tovira::content {

/// Gives a play scene its course and items: the templates behind the course's slots, and the
/// designer tables data/course.json and data/items.json, read once per run and copied fresh
/// into every play (their counters and positions start from the table's values each time).
class FieldContent {
public:
    /// Fills `route`'s template slots (rocks, pick-ups, enemy ships and the boss) and tracks, and `items`'
    /// table; with a display, also its two coin tokens. False when a table was refused (the
    /// error is logged once, naming the file, track and candidate); that part is then left
    /// empty and the play goes on without it.
    static bool Install(RouteManager& route, ItemGenerator& items, UiController* ui = nullptr);

    /// The tables as read; nothing when refused. Read on first use.
    static const std::optional<std::vector<RouteManager::RouteParameter>>& CourseTable();
    static const std::optional<std::vector<ItemGenerator::ItemData>>& ItemTable();

    /// Why the tables cannot make a playable course (the first error, naming the file and
    /// field), or nothing when both were read. Reads them on first use, as above.
    static std::optional<std::string> Problem();

    /// The resource names of the two tables.
    static constexpr const char* CourseTableName = "course";
    static constexpr const char* ItemTableName = "items";
};

}  // namespace tovira::content
