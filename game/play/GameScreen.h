#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/presentation/ScreenSounds.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// The play screen's component. Until the continue offer and the game over come, a wreck
/// goes back to the title once the ship has sunk.
class GameScreen : public ScreenBase {
public:
    using Sound = GameScreenSound;

    /// A cover over the whole screen, shown while the screen is swapped away.
    engine::Ref<engine::SceneObject> blackMask;

    void ScreenStart() override;
    void ScreenEnd() override;

protected:
    void OnStart() override;

private:
    void OnWreckWait();
    int wreckListener = 0;
    bool isLeaving = false;
};

}  // namespace tovira
