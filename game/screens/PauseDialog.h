#pragma once

#include "engine/routines/Routine.h"
#include "game/screens/DialogBase.h"

namespace tovira {

/// The play's pause dialog: shown and hidden in the frame it is opened and closed, without a
/// fade, since the play stops the game clock while it is open.
class PauseDialog : public DialogBase {
public:
    void TweenOpen() override {}

protected:
    engine::Routine TweenClose() override { co_return; }
};

}  // namespace tovira
