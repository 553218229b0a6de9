/*
 * Shows the hint when the save lacks the learned mark, then hides it at the first sideways status
 * or when the time runs out.
 */
#include "game/play/ControlsHint.h"

#include "game/core/WatchedPlay.h"

#include "engine/time/Time.h"
#include "game/core/SaveData.h"
#include "game/core/Show.h"
#include "game/play/PlayerController.h"

namespace tovira {

void ControlsHint::OnStart() {
    showing = !SaveData::ControlsLearned();
    shownFor = 0.0f;
    Show(hint, showing);
}

void ControlsHint::OnUpdate() {
    if (!showing) return;
    shownFor += engine::Time::FrameTime();
    bool learned = false;
    if (PlayerController* p = player.Get()) {
        const PlayerController::Status s = p->GetStatus();
        learned = s == PlayerController::Status::Left || s == PlayerController::Status::Right;
    }
    // A lane change in a watched play hides the hint too, but is not saved as learned.
    if (learned && !WatchedPlay::watching) SaveData::SetControlsLearned(true);
    if (learned || shownFor >= seconds) {
        showing = false;
        Show(hint, false);
    }
}

}  // namespace tovira
