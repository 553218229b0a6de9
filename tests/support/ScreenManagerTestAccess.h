#pragma once

#include "game/screens/ScreenManager.h"

namespace tovira {

/// A switch of screens outside the flow, as a test sets its screen up (the logo again after
/// the title, for another start-up).
struct ScreenManagerTestAccess {
    static void LoadScreen(ScreenManager& manager, ScreenManager::ScreenNum num, float fadeTime) {
        manager.LoadScreen(num, fadeTime);
    }
};

}  // namespace tovira
