/*
 * Launches bombs and ends their flight at a limit. `Launch` copies the template, places the copy
 * and lets `Fire` note the boundary's name and push the body; physics then moves the bomb until
 * `OnTrigger` removes it.
 */
#include "game/field/BombController.h"

#include "engine/app/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"
#include "game/core/Tags.h"

namespace tovira {

void BombController::Fire(float zpower, std::string collider) {
    colliderName = std::move(collider);
    if (auto* body = GetComponent<engine::PhysicsBody>()) {
        // The sign of `zpower` gives the direction: enemy ships pass a negative one, so their
        // bombs head for lower z.
        body->Push({0.0f, 0.0f, zpower});
    } else {
        engine::Log::Warning("BombController on \"" + Owner().Name() +
                             "\" cannot fire: its object has no PhysicsBody; add one to the bomb's template");
    }
}

void BombController::OnTrigger(engine::SceneObject& other) {
    // The name must match exactly, so a bomb passes the other side's wall.
    if (other.Name() == colliderName || other.CompareTag(Tags::BombBlocker)) engine::Destroy(Owner());
}

engine::SceneObject* BombController::Launch(engine::Scene& scene, const engine::Template& tmpl,
                                            engine::Transform* parent, glm::vec3 start, float zpower,
                                            std::string collider, const char* who) {
    if (!tmpl.IsValid()) {
        engine::Log::Error(std::string(who) +
                           ": a bomb template is not set on the play screen; nothing is fired");
        return nullptr;
    }
    engine::SceneObject& copy = scene.CreateCopy(tmpl, parent);
    // Placed before the push, so that the flight begins at `start`.
    copy.GetTransform().SetPosition(start);
    if (auto* b = copy.GetComponent<BombController>()) {
        b->Fire(zpower, std::move(collider));
        return &copy;
    }
    engine::Log::Error(std::string(who) + ": the bomb template \"" + tmpl.Name() +
                       "\" has no BombController; the copy is removed");
    engine::Destroy(copy);
    return nullptr;
}

}  // namespace tovira
