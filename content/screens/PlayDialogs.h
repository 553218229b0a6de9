#pragma once

#include "engine/scene/SceneObject.h"
#include "game/screens/CommonDialog.h"
#include "game/screens/PauseDialog.h"

namespace tovira::content {

/// The play's dialogs on their own canvas over the display: the continue offer, the
/// coin-doubling offer, the advertisement error and the pause dialog. Buttons are named for
/// input scripts and the bot: "ContinueYes"/"ContinueNo", "DoubleYes"/"DoubleNo",
/// "ErrorRetry"/"ErrorClose", "PauseTitle"/"PauseResume".
class PlayDialogs {
public:
    struct Result {
        CommonDialog* continueDialog = nullptr;
        CommonDialog* gameOverDialog = nullptr;
        CommonDialog* errorDialog = nullptr;
        PauseDialog* pauseDialog = nullptr;
        /// The doubling offer's "76 → 152".
        engine::Text* doubleAmount = nullptr;
    };

    static Result Build(engine::SceneObject& root);
};

}  // namespace tovira::content
