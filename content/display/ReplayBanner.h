#pragma once

#include "engine/scene/Scene.h"

namespace tovira::content {

/// A strip along the bottom of a watched replay: what it is and the keys that hold it, set its
/// speed and leave.
class ReplayBanner {
public:
    static engine::SceneObject& Show(engine::Scene& scene);
};

}  // namespace tovira::content
