#include "content/world/CourseBoundaries.h"

#include "content/kit/SceneKit.h"
#include "engine/physics/TriggerVolume.h"
#include "game/core/Tags.h"

namespace tovira::content {

void CourseBoundaries::Build(engine::SceneObject& advance) {
    // Wide and tall enough for every lane and anything thrown up; thin along the course.
    const glm::vec3 size(12.0f, 8.0f, 0.6f);
    auto wall = [&](const char* name, float z) -> engine::SceneObject& {
        engine::SceneObject& o = SceneKit::Child(advance, name, {0, 0, z});
        o.AddComponent<engine::TriggerVolume>().SetBox({0, 1.0f, 0}, size);
        return o;
    };
    wall(Boundaries::PlayerBombLimit, PlayerOutsideZ);
    wall(Boundaries::EnemyBombLimit, EnemyOutsideZ);
    wall(Boundaries::Clearing, ClearZ).SetTag(Tags::ClearingBoundary);
}

}  // namespace tovira::content
