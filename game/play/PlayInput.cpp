/*
 * Gathers the actions asked for between updates and carries them out together in the next one,
 * noting each with its tick. `Push` fills `pending_`; `OnUpdate` moves that into `now_`, or fills
 * `now_` from the record in a replay, then logs and applies it entry by entry. `OnStart` copies
 * the seeds, items and distance that a record needs besides the actions.
 */
#include "game/play/PlayInput.h"

#include "engine/scene/SceneObject.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/play/PauseControl.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"

namespace tovira {

void PlayInput::OnStart() {
    start_.courseSeed = GameData::RandomSeed;
    start_.randomSeed = GameData::PlayRandomSeed;
    start_.ship = SaveData::SelectShip();
    start_.heartItems = GameData::HeartItemCount;
    start_.superBombItems = GameData::SuperBombItemCount;
    if (PlayerController* p = player.Get())
        if (engine::SceneObject* ship = p->playerAdvance.Get())
            start_.startDistance = ship->GetTransform().LocalPosition().z;
}

void PlayInput::Push(Action action) {
    if (!replaying_) pending_.push_back(action);
}

void PlayInput::OnUpdate() {
    // Counted before anything is taken, so the first update is tick 1.
    ++tick_;
    now_.clear();
    if (replaying_) {
        while (replayNext_ < replay_.size() && replay_[replayNext_].tick <= tick_)
            now_.push_back(replay_[replayNext_++].action);
    } else {
        // `now_` was just cleared, so the swap leaves `pending_` empty, and what `Apply` pushes
        // waits there instead of growing the list being walked.
        now_.swap(pending_);
    }
    // An action may ask for another (a pause whose screen has no dialog resumes): next tick.
    for (std::size_t i = 0; i < now_.size(); ++i) {
        const Action action = now_[i];
        // Logged even when `Apply` drops the action; a replay puts it through the same `PlayRuns`
        // test again.
        taken_.push_back({tick_, action});
        Apply(action, player.Get(), pause.Get());
    }
}

bool PlayInput::PlayRuns(const PlayerController* player, const PauseControl* pause) {
    if (pause && pause->IsPause()) return false;
    // Without a player only the pause can hold the play up.
    if (!player) return true;
    const PlayerController::Status s = player->GetStatus();
    return s == PlayerController::Status::Running || s == PlayerController::Status::Left ||
           s == PlayerController::Status::Right;
}

void PlayInput::Apply(Action action, PlayerController* player, PauseControl* pause) {
    // Steering and the super bomb are the play's: under the pause dialog, an offer or the stage
    // message they would be spent, or would move the ship once it sails again.
    const bool forThePlay = action == Action::Left || action == Action::Right || action == Action::SuperBomb;
    if (forThePlay && !PlayRuns(player, pause)) return;
    switch (action) {
        case Action::Left:
            if (player) player->OnFlickLeft();
            break;
        case Action::Right:
            if (player) player->OnFlickRight();
            break;
        case Action::SuperBomb:
            if (UiController* ui = UiController::Instance()) ui->OnSuperBombButton();
            break;
        case Action::Pause:
            if (pause) pause->OnPause();
            break;
        case Action::Resume:
            if (pause) pause->Resume();
            break;
    }
}

void PlayInput::Replay(std::vector<Taken> record) {
    replay_ = std::move(record);
    replayNext_ = 0;
    replaying_ = true;
    pending_.clear();
}

}  // namespace tovira
