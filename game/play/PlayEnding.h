#pragma once

#include <functional>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/online/AdManager.h"

namespace tovira {

class DialogBase;
class PlayerController;

/// Takes a play from the wrecked ship's wait to the title: the continue offer (one per play,
/// bought by a rewarded video), the game-over display with the high score, the offer to
/// double the play's coins by a second video, an interstitial at every second end, and the
/// switch to the title. Lives on the play screen next to the `PlayerController`.
///
/// An ending runs once per play: it moves through its steps in one direction, every dialog
/// action, advertisement result and routine acts only in the step that started it, and the
/// leave (the interstitial count, the title) happens once, whether it comes from the end of
/// the game over or from the pause dialog.
class PlayEnding : public engine::Component {
public:
    /// Where the ending is; it only moves forwards, except that a granted continue sends the
    /// play back to `Sailing`.
    enum class Step {
        Sailing,   // no ending under way
        Offer,     // the continue offer, its video or its error
        GameOver,  // the game-over display, the doubling offer, its video, the doubled coins
        Leaving,   // the interstitial step and the title; entered once per play
    };

    // Scene references, set on the play screen.
    engine::Ref<PlayerController> player;
    /// Hidden for the game-over display.
    engine::Ref<engine::SceneObject> pauseButton;
    /// The continue offer, the coin-doubling offer and the advertisement error.
    engine::Ref<DialogBase> continueDialog;
    engine::Ref<DialogBase> gameOverDialog;
    /// On the doubling offer: the play's coins and what the video would make of them.
    engine::Ref<engine::Text> doubleAmount;
    engine::Ref<DialogBase> errorDialog;

    /// Called once the crash display has ended: the continue offer while one is left, the
    /// game over otherwise.
    void AfterWreck();
    /// The player leaves for the title from the pause dialog: the interstitial step at once,
    /// whatever step the ending was in, unless the play is already leaving.
    void Retire();
    /// Takes a Back key press the ending has a use for: closes the error or the continue
    /// offer, and swallows it while an advertisement is on screen. False: not taken.
    bool BackKey();

    Step CurrentStep() const { return step; }
    int ContinueCount() const { return continueCount; }
    /// A full-screen advertisement is requested or showing; the play must not pause under it.
    bool IsAdOnScreen() const { return isAdOnScreen; }
    /// The title has been asked for.
    bool IsEnding() const { return isEnding; }

protected:
    void OnStart() override;

private:
    void OpenContinueDialog();
    void OnContinue();
    void RewardAdActionContinue(AdManager::ActionResult result);
    void EndGame();
    engine::Routine GameOver();
    void OpenGameoverDialog();
    void YesCoinDouble();
    void NoCoinDouble();
    void RewardAdActionGameover(AdManager::ActionResult result);
    engine::Routine ShowRewardCoinMessage();
    void ShowRewardAd(AdManager::UnitType unit);
    void ShowInterstitialAd();
    void OnEnd();

    /// Runs `call` later only while this ending lives and is still in the step it is in now.
    std::function<void()> Bind(void (PlayEnding::*call)());
    void OpenDialog(DialogBase* dialog, void (PlayEnding::*onSelect)(), void (PlayEnding::*onClose)());

    Step step = Step::Sailing;
    /// The doubling, credited when the video's reward came, shown by the big coin.
    int doubled = 0;
    int continueCount = 0;
    bool isAdOnScreen = false;
    bool isEnding = false;
};

}  // namespace tovira
