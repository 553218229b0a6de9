#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

class PlayerController;

/// The controls, shown over the sea at the start of a play until the player has changed lanes
/// once (then never again, as the save remembers): how to steer and how to fire super bombs.
/// It also goes after `seconds`, and comes back in the next play until a lane change is made.
class ControlsHint : public engine::Component {
public:
    engine::Ref<engine::SceneObject> hint;
    engine::Ref<PlayerController> player;
    float seconds = 8.0f;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    float shownFor = 0.0f;
    bool showing = false;
};

}  // namespace tovira
