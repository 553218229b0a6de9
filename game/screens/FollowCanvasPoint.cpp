/*
 * Takes the target's centre through canvas space into the parent's space.
 */
#include "game/screens/FollowCanvasPoint.h"

#include <glm/mat4x4.hpp>

#include "engine/scene/SceneObject.h"

namespace tovira {

void FollowCanvasPoint::Follow() {
    engine::RectTransform* t = target.Get();
    if (!t) return;
    const glm::vec4 r = t->LocalRect();
    // The rectangle is x, y, width, height: (10, 20, 100, 40) has its centre at (60, 40).
    const glm::vec4 centre = t->CanvasMatrix() * glm::vec4(r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0.0f, 1.0f);
    glm::vec4 local = centre;
    if (engine::Transform* parent = GetTransform().Parent())
        if (auto* rect = parent->Owner().GetComponent<engine::RectTransform>())
            local = glm::inverse(rect->CanvasMatrix()) * centre;
    GetTransform().SetLocalPosition({local.x, local.y, 0.0f});
}

}  // namespace tovira
