/*
 * Holds a box or sphere in object space and turns it into world-space bounds on request. Nothing
 * is cached: ComputeWorldShape walks the transform chain on each call, so PhysicsWorld sees the
 * current pose in both its steps and its raycasts. Enabling and disabling join and leave that
 * world.
 */
#include "engine/physics/TriggerVolume.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

// Object-to-world as a basis and an origin: cheaper than chaining 4×4 matrices, and this
// runs for every volume on every step.
struct Affine {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};
};

Affine WorldAffine(const Transform& t) {
    Affine a;
    a.basis = glm::mat3_cast(t.LocalRotation());
    const glm::vec3& s = t.LocalScale();
    // Scaling the columns applies the scale before the rotation, along the object's own axes.
    a.basis[0] *= s.x;
    a.basis[1] *= s.y;
    a.basis[2] *= s.z;
    a.origin = t.LocalPosition();
    // Recurses up to the root. A full matrix is kept because a rotated child of an unevenly scaled
    // parent is sheared.
    if (const Transform* parent = t.Parent()) {
        const Affine p = WorldAffine(*parent);
        a.origin = p.origin + p.basis * a.origin;
        a.basis = p.basis * a.basis;
    }
    return a;
}

}  // namespace

TriggerVolume& TriggerVolume::SetBox(const glm::vec3& centre, const glm::vec3& size) {
    shape_ = Shape::Box;
    centre_ = centre;
    // A negative extent would put min above max and break the overlap tests.
    size_ = glm::abs(size);
    return *this;
}

TriggerVolume& TriggerVolume::SetSphere(const glm::vec3& centre, float radius) {
    shape_ = Shape::Sphere;
    centre_ = centre;
    radius_ = std::abs(radius);
    return *this;
}

TriggerVolume::WorldShape TriggerVolume::ComputeWorldShape() const {
    const Affine a = WorldAffine(GetTransform());
    WorldShape w;
    w.shape = shape_;
    w.centre = a.origin + a.basis * centre_;
    glm::vec3 half;
    if (shape_ == Shape::Box) {
        // Half extent of the enclosing world box: |basis| applied to the local half extent.
        const glm::vec3 h = size_ * 0.5f;
        // A box of size (4, 2, 2) turned 90 degrees about z has h = (2, 1, 1) and gets half = (1,
        // 2, 1). Without the absolute values, negative basis entries would shrink the bounds.
        for (int i = 0; i < 3; ++i)
            half[i] =
                std::abs(a.basis[0][i]) * h.x + std::abs(a.basis[1][i]) * h.y + std::abs(a.basis[2][i]) * h.z;
    } else {
        // Column lengths are the world scales of the local axes: scales (1, 3, 2) turn radius 0.5
        // into 1.5.
        const float scale =
            std::max({glm::length(a.basis[0]), glm::length(a.basis[1]), glm::length(a.basis[2])});
        w.radius = radius_ * scale;
        half = glm::vec3(w.radius);
    }
    w.min = w.centre - half;
    w.max = w.centre + half;
    return w;
}

void TriggerVolume::OnEnable() {
    if (auto* world = GetScene().GetSystem<PhysicsWorld>()) {
        world->Add(*this);
    } else {
        Log::Warning("TriggerVolume on \"" + Owner().Name() +
                     "\" reports no contacts: its scene has no PhysicsWorld; add one with "
                     "Scene::AddSystem<PhysicsWorld>() before creating volumes");
    }
}

void TriggerVolume::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace engine
