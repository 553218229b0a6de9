#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/presentation/ScreenSounds.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// The play screen's component: the banner shows from the end of the screen's fade-in until
/// its swap begins; at the swap the cover goes over it and the sky, fog and light, which
/// outlive the screen, go back to the first stage's look.
class GameScreen : public ScreenBase {
public:
    using Sound = GameScreenSound;

    /// A cover over the whole screen, shown while the screen is swapped away.
    engine::Ref<engine::SceneObject> blackMask;

    void ScreenStart() override;
    void ScreenEnd() override;

protected:
    void OnStart() override;
};

}  // namespace tovira
