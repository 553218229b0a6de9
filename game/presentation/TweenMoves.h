#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// Moves its object through a list of points, one after the other, from its activation on;
/// after the last point it deactivates or destroys as configured. The point reached so far is
/// kept, so a later activation goes on with the next one.
class TweenMoves : public engine::Component {
public:
    struct ToPosition {
        float time = 0.0f;
        glm::vec3 toPosition{0.0f};
    };

    /// Points are offsets from the position at activation.
    bool isRelative = false;
    std::vector<ToPosition> toPositions;
    bool isLocal = true;
    bool completeActiveOff = false;
    bool completeDestroy = false;
    /// Destroyed at the end instead of the object itself, when set.
    engine::Ref<engine::SceneObject> destroyObject;

    // Run time.
    std::int32_t step = 0;
    glm::vec3 startPos{0.0f};

protected:
    void OnEnable() override;

private:
    void NextStep();
};

}  // namespace tovira
