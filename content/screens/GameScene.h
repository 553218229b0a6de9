#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/ScreenManager.h"

namespace tovira::content {

/// The whole game in a scene, from the start-up screen on: the systems, the persistent part
/// (sound manager with the common click, the font chooser, the full-screen cover and the
/// screen manager with every screen's template) and, from the first frame, the start-up
/// screen.
class GameScene {
public:
    struct Handles {
        engine::Ref<ScreenManager> screens;
        engine::Ref<SoundManager> sound;
    };
    static Handles Build(engine::Scene& scene);
};

}  // namespace tovira::content
