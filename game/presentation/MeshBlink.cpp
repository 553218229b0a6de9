/*
 * Sums frame time up to `wait`, then flips the renderer and counts from zero again.
 */
#include "game/presentation/MeshBlink.h"

#include "engine/time/Time.h"

namespace tovira {

void MeshBlink::OnUpdate() {
    count += engine::Time::FrameTime();
    if (count < wait) return;
    count = 0.0f;
    onoff = !onoff;
    if (meshRenderer) meshRenderer->SetEnabled(onoff);
}

}  // namespace tovira
