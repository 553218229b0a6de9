#pragma once

#include <string>

#include "engine/scene/Scene.h"

namespace tovira::content {

/// A banner over everything that tells the player their progress will not be kept (the
/// saved data could not be opened for writing). It hides itself after a while.
class SaveWarningBanner {
public:
    static constexpr float ShowSeconds = 12.0f;
    /// The width its text wraps at, inside a panel 1000 wide: well within the narrowest screen.
    static constexpr float TextWidth = 940.0f;
    static engine::SceneObject& Show(engine::Scene& scene, const std::string& detail);

private:
    static void Build(engine::SceneObject& root, const std::string& detail);
};

}  // namespace tovira::content
