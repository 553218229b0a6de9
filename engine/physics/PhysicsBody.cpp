/*
 * Moves a body by its velocity and keeps it registered with the scene's PhysicsWorld while
 * enabled. Pushes only change the velocity; the position follows when the world's fixed step calls
 * Integrate.
 */
#include "engine/physics/PhysicsBody.h"

#include <string>

#include "engine/app/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace engine {

void PhysicsBody::SetMass(float mass) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(mass >= MinMass)) {
        Log::Warning("PhysicsBody on \"" + Owner().Name() + "\": mass " + std::to_string(mass) +
                     " is not positive; it is raised to the smallest mass. Give the body a mass above 0");
        mass = MinMass;
    }
    mass_ = mass;
}

void PhysicsBody::Push(const glm::vec3& force) { velocity_ += force * (Time::FixedStep / mass_); }

void PhysicsBody::Integrate(float dt) {
    if (useGravity_) velocity_.y += PhysicsWorld::Gravity * dt;
    // With drag 2 and dt 0.5 the factor is 1 / 2, so the speed halves; the divisor stays above 1,
    // so the sign never flips.
    if (drag_ > 0.0f) velocity_ *= 1.0f / (1.0f + drag_ * dt);
    if (velocity_ == glm::vec3(0.0f)) return;
    Transform& t = GetTransform();
    if (t.Parent())
        t.SetPosition(t.Position() + velocity_ * dt);
    else
        t.Translate(velocity_ * dt);
}

void PhysicsBody::OnEnable() {
    if (auto* world = GetScene().GetSystem<PhysicsWorld>()) {
        world->Add(*this);
    } else {
        Log::Warning("PhysicsBody on \"" + Owner().Name() +
                     "\" does not move: its scene has no PhysicsWorld; add one with "
                     "Scene::AddSystem<PhysicsWorld>() before creating bodies");
    }
}

void PhysicsBody::OnDisable() {
    // The world clears this pointer when it is destroyed, so disabling afterwards does nothing.
    if (world_) world_->Remove(*this);
}

}  // namespace engine
