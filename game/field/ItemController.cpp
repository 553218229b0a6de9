/*
 * Removes an item from the scene when it touches the clearing boundary.
 */
#include "game/field/ItemController.h"

#include "engine/scene/Scene.h"
#include "game/core/Tags.h"

namespace tovira {

void ItemController::OnTrigger(engine::SceneObject& other) {
    if (other.CompareTag(Tags::ClearingBoundary)) engine::Destroy(Owner());
}

}  // namespace tovira
