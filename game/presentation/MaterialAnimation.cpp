#include "game/presentation/MaterialAnimation.h"

namespace tovira {

void MaterialAnimation::OnStart() {
    started = true;
    Begin();
}

void MaterialAnimation::OnEnable() {
    // The first activation waits for the start; deactivation stopped the routine of the last.
    if (started) Begin();
}

void MaterialAnimation::Begin() {
    if (materials.empty()) return;  // nothing to cycle through
    StopRoutine(changeRoutine);     // re-enabled without a deactivation: one routine only
    changeRoutine = StartRoutine(ChangeRoutine());
}

engine::Routine MaterialAnimation::ChangeRoutine() {
    while (true) {
        if (meshRenderer) meshRenderer->material = materials[static_cast<std::size_t>(id)];
        if (++id >= static_cast<std::int32_t>(materials.size())) id = 0;
        co_await engine::WaitSeconds(changeTime);
    }
}

}  // namespace tovira
