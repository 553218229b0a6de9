/*
 * Toggles a mesh renderer whenever the summed frame time reaches `wait`, dropping any overshoot.
 */
#include "game/presentation/MeshBink.h"

#include "engine/time/Time.h"

namespace tovira {

void MeshBink::OnUpdate() {
    count += engine::Time::FrameTime();
    if (count < wait) return;
    count = 0.0f;
    onoff = !onoff;
    if (meshRenderer) meshRenderer->SetEnabled(onoff);
}

}  // namespace tovira
