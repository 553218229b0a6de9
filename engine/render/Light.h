#pragma once

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

/// The world's directional light, shining along its object's forward axis.
class Light : public Component {
public:
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
};

}  // namespace engine
