#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/play/Flick.h"

namespace tovira {

/// Steering from a keyboard on the desktop: the arrow keys and A/D raise the flick
/// detector's `Left` and `Right` (so they reach whatever the flick is bound to), and Space
/// presses the super-bomb button while it shows. The Back key (Escape) needs nothing here.
class KeyboardSteering : public engine::Component {
public:
    engine::Ref<Flick> flick;
    engine::Ref<engine::Button> superBombButton;

protected:
    void OnUpdate() override;
};

}  // namespace tovira
