#include "game/field/CourseObject.h"

#include "engine/scene/SceneObject.h"
#include "game/core/PlayStats.h"
#include "game/core/PlayerSide.h"

namespace tovira {

void CourseObject::OnDestroy() {
    PlayerSide* player = PlayerSide::Current();
    engine::SceneObject* ship = player ? player->PlayerObject() : nullptr;
    // Without a play (the screen is going) nothing is counted.
    if (!ship || !ship->IsAlive()) return;
    const float shipZ = ship->GetTransform().Position().z;
    if (GetTransform().Position().z >= shipZ - ClearedBehind) ++PlayStats::destroyed;
}

}  // namespace tovira
