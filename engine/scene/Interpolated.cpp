/*
 * Draws marked objects between their last two tick positions. Enabled components list themselves
 * with the scene's system, whose AfterTick records where they stand. Apply moves the transforms
 * for the picture, and Restore must follow before the next tick, or AfterTick would record a drawn
 * position.
 */
#include "engine/scene/Interpolated.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

void Interpolated::OnEnable() {
    // Starts the count again, so positions from before a disable are not blended with new ones.
    seen_ = 0;
    moved_ = false;
    DrawInterpolation::Of(GetScene()).objects_.push_back(this);
}

void Interpolated::OnDisable() {
    // Looked up without Of, so that disabling does not add the system.
    DrawInterpolation* system = GetScene().GetSystem<DrawInterpolation>();
    if (!system) return;
    auto& objects = system->objects_;
    objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
}

DrawInterpolation& DrawInterpolation::Of(Scene& scene) {
    if (auto* system = scene.GetSystem<DrawInterpolation>()) return *system;
    return scene.AddSystem<DrawInterpolation>();
}

void DrawInterpolation::AfterTick() {
    for (Interpolated* o : objects_) {
        const glm::vec3 now = o->Owner().GetTransform().LocalPosition();
        o->previous_ = o->seen_ > 0 ? o->current_ : now;
        o->current_ = now;
        o->seen_ = std::min(o->seen_ + 1, 2);
    }
}

void DrawInterpolation::Apply(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (Interpolated* o : objects_) {
        Transform& t = o->Owner().GetTransform();
        // Not seen at two ticks, or moved since the last (by what runs between ticks): as it is.
        if (o->seen_ < 2 || t.LocalPosition() != o->current_) continue;
        const glm::vec3 step = o->current_ - o->previous_;
        // Compares squares: with maxStep 4, a step of 5 gives 25 > 16 and is left where it landed.
        if (glm::dot(step, step) > o->maxStep * o->maxStep) continue;
        t.SetLocalPosition(o->previous_ + step * alpha);
        o->moved_ = true;
    }
}

void DrawInterpolation::Restore() {
    for (Interpolated* o : objects_) {
        if (!o->moved_) continue;
        o->Owner().GetTransform().SetLocalPosition(o->current_);
        o->moved_ = false;
    }
}

}  // namespace engine
