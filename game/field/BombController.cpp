/*
 * Launches a bomb with a single push and removes it on contact with its named boundary or a
 * blocker. Until `Fire` has run, no boundary name is set.
 */
#include "game/field/BombController.h"

#include "engine/app/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"
#include "game/core/Tags.h"

namespace tovira {

void BombController::Fire(float zpower, std::string collider) {
    colliderName = std::move(collider);
    // Without a body the bomb stays where it was created.
    if (auto* body = GetComponent<engine::PhysicsBody>()) {
        body->Push({0.0f, 0.0f, zpower});
    } else {
        engine::Log::Warning("BombController on \"" + Owner().Name() +
                             "\" cannot fire: its object has no PhysicsBody; add one to the bomb's template");
    }
}

void BombController::OnTrigger(engine::SceneObject& other) {
    if (other.Name() == colliderName || other.CompareTag(Tags::BombBlocker)) engine::Destroy(Owner());
}

}  // namespace tovira
