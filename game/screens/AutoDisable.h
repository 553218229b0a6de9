#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace tovira {

/// Hides its object `time` seconds of game time after each time it is shown; hiding it early
/// stops the wait, so every showing waits the full time again.
class AutoDisable : public engine::Component {
public:
    float time = 0.0f;

protected:
    void OnEnable() override;

private:
    engine::Routine Countdown(float seconds);

    engine::RoutineHandle countdown;
};

}  // namespace tovira
