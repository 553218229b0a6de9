#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

/// Draws a sprite at its object's transform: facing the camera (digit counters, effects) or
/// as a flat plane in the object's own orientation.
class SpriteRenderer : public Component {
public:
    enum class Facing { Camera, Plane };

    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    Facing facing = Facing::Camera;
    bool additive = false;
    /// Drawn after lower orders among things at the same depth.
    int sortingOrder = 0;
};

}  // namespace engine
