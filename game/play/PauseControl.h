#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/play/PlayInput.h"

namespace tovira {

class PauseDialog;
class PlayEnding;
class PlayerController;

/// The pause of a play: the pause button, the Back key and a loss of the window's focus open
/// the pause dialog and stop the game clock; closing it resumes the play, its select button
/// leaves for the title. Answers the Back key for the whole play screen, in the play's order:
/// the loading display takes nothing, then the ending's dialogs, then the pause.
///
/// Added to the play screen before the `PlayerController`, so that a Back press stops the
/// ship in the frame it comes.
class PauseControl : public engine::Component {
public:
    // Scene references, set on the play screen.
    engine::Ref<PlayerController> player;
    engine::Ref<PlayEnding> ending;
    engine::Ref<PauseDialog> pauseDialog;
    /// Where the Back key, the loss of focus and the dialog's close ask for the pause and the
    /// resume; without one they act at once.
    engine::Ref<PlayInput> input;

    /// Bound to the on-screen pause button; the Back key and a loss of the window's focus
    /// call it too. Refused while the play is leaving or an advertisement is on screen.
    void OnPause();
    bool IsPause() const { return isPause; }
    /// Closes the pause dialog and goes on with the play (a replay, as the player did).
    void Resume();

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnFocus(bool focus) override;

private:
    void BackKey();
    void Ask(PlayInput::Action action);
    void GoGame();
    void GoTitle();

    bool isPause = false;
};

}  // namespace tovira
