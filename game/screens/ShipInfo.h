#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// One ship of the shop, as the ship table gives it (`ShipSelect::ShipInfo`).
struct ShipInfo {
    /// The pre-play items (`ShipSelect::ItemType`).
    enum class ItemType : std::int32_t { Heart = 0, SuperCannon = 1 };
    /// One pre-play item of a ship (`ShipSelect::ShipItemData`).
    struct ShipItemData {
        ItemType itemType = ItemType::Heart;
        /// Extra hit points, or uses of the super-bomb button.
        std::int32_t count = 0;
        std::int32_t price = 0;
    };

    /// The ship's model in the row (scene data).
    engine::Ref<engine::SceneObject> model;
    std::int32_t price = 0;
    float bombInterval = 0.5f;
    std::int32_t heartCount = 3;
    /// Entry 0 the heart item, entry 1 the super-cannon item.
    std::vector<ShipItemData> shipItemDatas;
    /// The ship's lamp in the row of lamps while it is not the one on show.
    engine::Color lampColor = engine::colors::White;
};

}  // namespace tovira
