#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace tovira {

/// Scrolls the main texture of `material` by `speed` per second, wrapping the offset into
/// 0…1 on each axis.
class UvAnimation : public engine::Component {
public:
    glm::vec2 speed{0.0f};
    std::shared_ptr<engine::Material> material;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace tovira
