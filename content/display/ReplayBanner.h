#pragma once

#include "engine/scene/Scene.h"

namespace tovira::content {

/// A strip along the bottom of a watched replay: what it is and the keys that hold it, set its
/// speed and leave; once the record has run out, that it has ended and how to leave.
class ReplayBanner {
public:
    static engine::SceneObject& Show(engine::Scene& scene);
    /// The strip says the replay has ended (shown if it was not).
    static void ShowEnded(engine::Scene& scene);
};

}  // namespace tovira::content
