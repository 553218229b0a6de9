#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// What a tween does once it has played, read from its own settings as it goes, so a change
/// made during the wait still counts: waits `wait`, deactivates its object with
/// `completeActiveOff`, destroys it with `completeDestroy`, disables the tween with
/// `completeDisable` where it has one, then clears `busy`.
class TweenCompletion {
public:
    template <class Tween>
    static engine::Routine Run(Tween* tween, bool* busy) {
        if (tween->wait > 0.0f) co_await engine::WaitSeconds(tween->wait);
        if (tween->completeActiveOff) tween->Owner().SetActive(false);
        if (tween->completeDestroy) engine::Destroy(tween->Owner());
        if constexpr (requires(Tween & t) { t.completeDisable; }) {
            if (tween->completeDisable) tween->SetEnabled(false);
        }
        *busy = false;
    }
};

}  // namespace tovira
