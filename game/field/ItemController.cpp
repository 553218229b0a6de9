#include "game/field/ItemController.h"

#include "engine/scene/Scene.h"

namespace tovira {

void ItemController::OnTrigger(engine::SceneObject& other) {
    if (other.CompareTag("EnemyOutside")) engine::Destroy(Owner());
}

}  // namespace tovira
