#include "game/screens/AutoDestroy.h"

#include "engine/scene/Scene.h"

namespace tovira {

void AutoDestroy::OnEnable() {
    StopRoutine(countdown);  // enabled again without a deactivation: one wait only
    countdown = StartRoutine(Countdown(time));
}

engine::Routine AutoDestroy::Countdown(float seconds) {
    co_await engine::WaitSeconds(seconds);
    engine::Destroy(Owner());
}

}  // namespace tovira
