#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/presentation/ScreenSounds.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/ScreenBase.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/ToggleButton.h"

namespace tovira {

/// The home of the game: version, best score, the sound switch, the ranking and about
/// buttons, and the ship select with its shop and the Start button on the same screen.
class TitleScreen : public ScreenBase {
public:
    using Sound = TitleScreenSound;

    engine::Ref<ToggleButton> soundButton;
    engine::Ref<engine::Text> version;
    engine::Ref<engine::SceneObject> debugButton;
    engine::Ref<engine::Text> score;
    /// While shown, the screen's buttons do nothing.
    engine::Ref<engine::SceneObject> barrier;
    engine::Ref<AboutDialog> aboutDialog;
    engine::Ref<SettingsDialog> settingsDialog;

    /// The debug button stays shown (`--debug`); otherwise it is hidden and only the key
    /// chord Ctrl+Shift+D leads to the debug screen.
    static inline bool showDebugButton = false;

    void OnRankingButton();
    void OnAboutButton();
    void OnSettingsButton();
    void OnDebugButton();

    bool IsBarrierShown() const;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Routine BackKey();
    void ChangeSound(bool on);
    void ShowSoundSwitch();
};

}  // namespace tovira
