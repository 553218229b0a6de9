#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/play/Flick.h"

namespace tovira {

/// Steering from a keyboard or a gamepad on the desktop: the arrow keys, A/D and the pad's
/// left and right raise the flick detector's `Left` and `Right` (so they reach whatever the
/// flick is bound to, unless the flick takes only up and down), Space and the pad's A press
/// the super-bomb button while it shows, and the pad's Start the pause button. The Back key
/// (Escape, the pad's B) needs nothing here.
class KeyboardSteering : public engine::Component {
public:
    engine::Ref<Flick> flick;
    engine::Ref<engine::Button> superBombButton;
    engine::Ref<engine::Button> pauseButton;

protected:
    void OnUpdate() override;
};

}  // namespace tovira
