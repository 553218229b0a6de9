#pragma once

namespace engine {

/// A part of the engine that the scene's frame loop drives (physics, tweens, …).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// One fixed step of `dt` game seconds, before the components' `OnUpdate`.
    virtual void FixedStep(float dt) { (void)dt; }
    /// After the routines, before `OnLateUpdate`.
    virtual void Update() {}
};

}  // namespace engine
