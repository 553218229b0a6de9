#pragma once

#include <memory>
#include <vector>

#include "engine/render/Sprite.h"

namespace tovira::content {

/// The sprites of the world's effects, painted in code once per run. All are white or lightly
/// coloured so that a renderer's colour tints them; sizes are in world units at scale 1.
class EffectSprites {
public:
    /// A soft round glow, 1 unit across.
    static std::shared_ptr<engine::Sprite> Glow();
    /// A four-pointed sparkle, 1 unit across.
    static std::shared_ptr<engine::Sprite> Spark();
    /// A billowing puff, 1 unit across.
    static std::shared_ptr<engine::Sprite> Smoke();
    /// Four frames of a licking flame, 0.6 × 0.9 units.
    static std::vector<std::shared_ptr<engine::Sprite>> Flames();
    /// A thin falling streak, 0.04 × 0.6 units.
    static std::shared_ptr<engine::Sprite> RainStreak();
    /// A jagged bolt of lightning, 2 × 4 units.
    static std::shared_ptr<engine::Sprite> Bolt();
    /// A foam ring, 1 unit across.
    static std::shared_ptr<engine::Sprite> Ring();
    /// A red heart with a white rim, 0.5 units across.
    static std::shared_ptr<engine::Sprite> Heart();
    /// The foam fan behind a ship, 1 × 2 units, seen from above (its bottom edge at the stern).
    static std::shared_ptr<engine::Sprite> Wake();
};

}  // namespace tovira::content
