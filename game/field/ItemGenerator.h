#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/core/SingletonComponent.h"
#include "game/core/Tags.h"

namespace tovira {

/// Decides which items a destroyed rock or enemy ship leaves and where: each item is drawn by
/// weight from `items` (with `Utility::Random`), under per-row caps and waiting counters, and
/// laid out in a fixed pattern around the destroyed object.
///
/// An item's kind is the tag its template gives its copies; item templates are named after
/// that tag ("Item1" coin, "Item2" heart, "Item3" super bombs, "Item4" bomb blocker), so the
/// heart test reads the template's name.
class ItemGenerator : public SingletonComponent<ItemGenerator> {
public:
    /// One row of the designer table.
    struct ItemData {
        engine::Template itemTemplate;
        /// Lottery weight; below 1 never takes part.
        std::int32_t rate = 0;
        /// Most copies in one drop; 0 means no limit.
        std::int32_t maxCount = 0;
        /// 0: every drop; n > 0: only every n-th drop in which the row qualified.
        std::int32_t lotteryWait = 0;
        bool isRandomRoll = true;
        /// Run time: drops counted towards `lotteryWait`, for the whole play.
        std::int32_t lotteryWaitCounter = 0;
        /// Run time: copies still allowed in the current drop.
        std::int32_t lastCount = 0;
    };

    static constexpr const char* HeartTag = Tags::Heart;
    /// Spacing of the pattern: x across the course, y along it.
    static constexpr glm::vec2 generatePitch{0.5f, 0.6f};
    static constexpr float TreasureBlur = 0.05f;
    /// The drop pattern in pattern units (across, along).
    static constexpr std::array<glm::vec2, 7> itemBasePos{
        glm::vec2{0, 0},  glm::vec2{-1, 1}, glm::vec2{1, 1}, glm::vec2{-1, -1},
        glm::vec2{1, -1}, glm::vec2{0, 2},  glm::vec2{0, -2}};

    /// What an item table may say.
    static constexpr std::int32_t MaxRate = 1'000'000;
    static constexpr std::int32_t MaxCount = 1000;
    static constexpr std::int32_t MaxLotteryWait = 1'000'000;

    std::vector<ItemData> items;

    /// Creates up to `count` items around the world position of `centerPos` (the destroyed
    /// object), as children of `parent` (the course's parent object).
    void Generate(int count, const engine::Transform& centerPos, engine::Transform* parent);
    /// The waiting-counter test: true when the row takes part in this drop (and its counter
    /// starts again), false while it waits (its counter has advanced).
    bool CheckItemNextAppearance(ItemData& item);

    /// Finds an item template by its name ("Item1"); an invalid template when there is none.
    using TemplateLookup = std::function<engine::Template(const std::string& name)>;
    /// Reads an item table ("items" reads data/items.json): {"items": [row, …]}, each row with
    /// "itemTemplate" naming the template and the other fields of `ItemData` under their own
    /// names. A table that cannot be read, has no rows, names a template `lookup` does not
    /// know, or has a number that is not a whole number within its limits above, is refused
    /// with one error and gives nothing.
    static std::optional<std::vector<ItemData>> LoadTable(const std::string& name,
                                                          const TemplateLookup& lookup);
    /// As `LoadTable`, from text; `fileName` names it in the error.
    static std::optional<std::vector<ItemData>> ParseTable(const std::string& text,
                                                           const std::string& fileName,
                                                           const TemplateLookup& lookup);
};

}  // namespace tovira
