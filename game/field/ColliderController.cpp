/*
 * Forwards trigger contacts to the callback, if one is set.
 */
#include "game/field/ColliderController.h"

namespace tovira {

void ColliderController::OnTrigger(engine::SceneObject& other) {
    if (Action) Action(other);
}

}  // namespace tovira
