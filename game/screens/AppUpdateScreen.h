#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Toggle.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// The notice that a newer version of the game is out: optional (`normal`, which the player
/// may close and turn off for this version) or required (`force`, where the Back key quits).
class AppUpdateScreen : public ScreenBase {
public:
    engine::Ref<engine::SceneObject> normal;
    engine::Ref<engine::SceneObject> force;
    /// Whether to show this notice again; on when the screen opens.
    engine::Ref<engine::Toggle> showNotification;

    void OnClose();
    /// Opens the store page.
    void OnStore();

protected:
    void OnStart() override;

private:
    engine::Routine BackKey(bool isForce);
    bool isBusy = false;
};

}  // namespace tovira
