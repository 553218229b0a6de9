#pragma once

#include "engine/scene/SceneObject.h"

namespace tovira::content {

/// The churned water where a boss went down: a foam patch with rings spreading from it.
/// Built hidden; the player controller moves it to the sunk boss and shows it.
class BossFoam {
public:
    static engine::SceneObject& Build(engine::SceneObject& parent);
};

}  // namespace tovira::content
