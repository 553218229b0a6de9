#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace tovira {

/// Destroys its object `time` seconds of game time after each time it becomes active.
class AutoDestroy : public engine::Component {
public:
    float time = 0.0f;

protected:
    void OnEnable() override;

private:
    engine::Routine Countdown(float seconds);

    engine::RoutineHandle countdown;
};

}  // namespace tovira
