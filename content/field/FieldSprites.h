#pragma once

#include <memory>
#include <vector>

#include "engine/render/Sprite.h"

namespace tovira::content {

/// The sprites of the course's counters, effects and coin tokens, painted in code once per run.
/// All are white or gold with soft edges, so that a renderer's colour tints them.
class FieldSprites {
public:
    /// Index = digit: bold seven-segment figures with a dark outline, 0.5 × 0.75 units.
    static const std::vector<std::shared_ptr<engine::Sprite>>& Digits();
    /// A gold coin, 64 pixels (the display's coin tokens).
    static std::shared_ptr<engine::Sprite> Coin();
    /// A four-pointed spark, 1 unit across.
    static std::shared_ptr<engine::Sprite> Spark();
    /// A soft round puff, 1 unit across.
    static std::shared_ptr<engine::Sprite> Puff();
};

}  // namespace tovira::content
