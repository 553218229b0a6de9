#pragma once

#include <memory>

#include "engine/render/Sprite.h"

namespace tovira::content {

/// The sprites of the course's effects, painted in code once per run.
/// Both are white with soft edges, so that a renderer's colour tints them.
class FieldSprites {
public:
    /// A four-pointed spark, 1 unit across.
    static std::shared_ptr<engine::Sprite> Spark();
    /// A soft round puff, 1 unit across.
    static std::shared_ptr<engine::Sprite> Puff();
};

}  // namespace tovira::content
