#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/SceneSystem.h"

namespace engine {

class Scene;

/// Marks an object whose drawn position runs between where it stood at the last two ticks,
/// so that a window drawing more often than the play ticks shows motion at its own rate.
/// Only drawing sees it: the position is put back before anything else runs.
class Interpolated : public Component {
public:
    /// A move longer than this in one tick is a jump (a new play, an object taken from a
    /// pool): drawn where it landed.
    float maxStep = 4.0f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class DrawInterpolation;
    glm::vec3 previous_{0.0f};
    glm::vec3 current_{0.0f};
    // Ticks seen since it was enabled: two give a motion to draw.
    int seen_ = 0;
    bool moved_ = false;
};

/// The marked objects of one scene. The runner that draws between ticks takes their positions
/// after each tick, moves them for the picture and puts them back.
class DrawInterpolation final : public SceneSystem {
public:
    /// The scene's, added on first use.
    static DrawInterpolation& Of(Scene& scene);

    /// After a tick: where each marked object stood and stands.
    void AfterTick();
    /// Before drawing: each marked object `alpha` (0 to 1) of the way from where it stood a tick
    /// ago to where it stands. `Restore` must follow the drawing.
    void Apply(float alpha);
    /// Every moved object back where the tick left it, exactly.
    void Restore();

private:
    friend class Interpolated;
    std::vector<Interpolated*> objects_;
};

}  // namespace engine
