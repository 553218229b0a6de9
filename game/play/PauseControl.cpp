#include "game/play/PauseControl.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/core/BackKey.h"
#include "game/field/WorldManager.h"
#include "game/online/HouseAdDisplay.h"
#include "game/play/PlayEnding.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/PauseDialog.h"

namespace tovira {

void PauseControl::OnStart() {
    isPause = false;
    if (DialogBase* d = pauseDialog.Get()) {
        d->backCloses = false;
        d->Owner().SetActive(false);
    }
    if (!player || !ending)
        engine::Log::Error(
            "PauseControl: player and ending must be set on the play screen; leaving from the pause "
            "cannot end the play");
}

void PauseControl::OnUpdate() {
    // A full-screen advertisement answers the Back key itself (it closes).
    if (engine::Input::BackPressed() && !tovira::BackKey::TakenThisFrame() &&
        !HouseAdDisplay::FullScreenShown())
        BackKey();
}

void PauseControl::BackKey() {
    if (UiController* ui = UiController::Instance(); ui && ui->IsShowLoading()) return;
    if (PlayEnding* e = ending.Get(); e && e->BackKey()) return;
    if (isPause) {
        if (PauseDialog* pause = pauseDialog.Get()) pause->OnClose();
    } else {
        Ask(PlayInput::Action::Pause);
    }
}

void PauseControl::Ask(PlayInput::Action action) {
    if (PlayInput* in = input.Get())
        in->Push(action);
    else
        PlayInput::Apply(action, player.Get(), this);
}

void PauseControl::Resume() {
    if (!isPause) return;
    // The dialog's own close would ask again; while a record replays that is ignored.
    if (PauseDialog* dialog = pauseDialog.Get(); dialog && dialog->IsOpen() && input) dialog->OnClose();
    if (isPause) GoGame();
}

void PauseControl::OnFocus(bool focus) {
    // Losing the window pauses a play under way; an offer or the game over waits by itself.
    if (focus || isPause) return;
    if (PlayerController* p = player.Get()) {
        const PlayerController::Status s = p->GetStatus();
        if (s == PlayerController::Status::Wait || s == PlayerController::Status::Crash) return;
    }
    Ask(PlayInput::Action::Pause);
}

void PauseControl::OnPause() {
    // Under an advertisement the clock must keep running: the video settles the offer itself.
    if (PlayEnding* e = ending.Get(); e && (e->IsEnding() || e->IsAdOnScreen())) return;
    if (isPause) return;
    isPause = true;
    if (SoundManager* s = SoundManager::Instance()) s->PauseBgm();
    if (WorldManager* world = WorldManager::Instance()) world->Pause();
    engine::Trace::Write("pause", {{"paused", true}});
    // Before the dialog, so that a screen without one resumes at once instead of staying frozen.
    engine::Time::SetTimeScale(0.0f);
    engine::Ref<PauseControl> self(this);
    DialogBase::OpenOrSkip(
        pauseDialog.Get(), "PauseControl",
        [self] {
            if (PauseControl* p = self.Get()) p->GoTitle();
        },
        [self] {
            if (PauseControl* p = self.Get()) p->Ask(PlayInput::Action::Resume);
        });
}

void PauseControl::GoGame() {
    isPause = false;
    engine::Time::SetTimeScale(1.0f);
    if (SoundManager* s = SoundManager::Instance()) s->ResumeBgm();
    if (WorldManager* world = WorldManager::Instance()) world->Resume();
    engine::Trace::Write("pause", {{"paused", false}});
}

// The play stays paused on its way out; only the clock runs again, for the fade.
void PauseControl::GoTitle() {
    engine::Time::SetTimeScale(1.0f);
    if (PlayEnding* e = ending.Get()) e->Retire();
}

}  // namespace tovira
