#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/screens/ShipInfo.h"

namespace tovira::content {

/// The six ships of the shop from `data/ships.json`: price, hit points, firing interval, lamp
/// colour and the two pre-play items of each. Every value is checked when the table is read;
/// a table that fails is refused whole with one error naming the file and the field.
class ShipTable {
public:
    static constexpr const char* Resource = "ships";
    static constexpr int MaxPrice = 10'000'000;
    static constexpr int MaxItemCount = 99;
    static constexpr float MinBombInterval = 0.1f;
    static constexpr float MaxBombInterval = 2.0f;

    /// The table from the data folder, read once per run; nothing when it is refused.
    static const std::optional<std::vector<ShipInfo>>& Get();
    /// Parses a table's text; `fileName` names it in the error.
    static std::optional<std::vector<ShipInfo>> Parse(const std::string& text, const std::string& fileName);
};

}  // namespace tovira::content
