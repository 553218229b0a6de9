#include "game/screens/AutoDisable.h"

#include "engine/scene/SceneObject.h"

namespace tovira {

void AutoDisable::OnEnable() {
    StopRoutine(countdown);  // enabled again without a deactivation: one wait only
    countdown = StartRoutine(Countdown(time));
}

engine::Routine AutoDisable::Countdown(float seconds) {
    co_await engine::WaitSeconds(seconds);
    Owner().SetActive(false);
}

}  // namespace tovira
