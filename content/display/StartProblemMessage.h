#pragma once

#include <string>

#include "engine/scene/Scene.h"

namespace tovira::content {

/// The whole screen when the game cannot start: what is wrong, for the player to read before
/// closing the window (the same text is on standard error).
class StartProblemMessage {
public:
    static engine::SceneObject& Show(engine::Scene& scene, const std::string& problem);
};

}  // namespace tovira::content
