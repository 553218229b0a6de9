#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneSystem.h"
#include "engine/tween/TweenSettings.h"

namespace engine {

class Scene;

/// Runs the scene's tweens: value (float or colour), scale and move tweens of scene objects.
///
/// Updated once per frame on game time, after the routines and before `OnLateUpdate`; a
/// time scale of 0 freezes every tween. A tween does not advance in the frame it is made in,
/// waits its delay without applying anything, and is paused while its target object is
/// inactive in the hierarchy. It stops silently, with no more callbacks, when its target
/// object (or its `listener`) is destroyed, when stopped, or when all tweens of its target are
/// stopped. A new scale or move tween replaces (stops) the earlier one of the same kind on
/// the same object, so that two never fight over one transform. Callbacks run on the main
/// thread inside `Update`; they may start and stop tweens.
class TweenSystem : public SceneSystem {
public:
    enum class Space { Local, World };

    /// Identifies a started tween. Empty when nothing started.
    struct Handle {
        std::uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
        friend bool operator==(Handle, Handle) = default;
    };

    /// The tween system of `scene`, added to it on first use.
    static TweenSystem& Of(Scene& scene);

    TweenSystem();

    /// Tweens a number from `from` to `to`, handing every new value to `onUpdate`.
    Handle Value(SceneObject& target, float from, float to, std::function<void(float)> onUpdate,
                 TweenSettings settings = {});
    /// Tweens a colour (red, green, blue, alpha), component by component.
    Handle Value(SceneObject& target, const glm::vec4& from, const glm::vec4& to,
                 std::function<void(const glm::vec4&)> onUpdate, TweenSettings settings = {});
    /// Tweens the target's local scale from what it is when the delay ends to `scale`.
    Handle ScaleTo(SceneObject& target, const glm::vec3& scale, TweenSettings settings = {});
    /// Tweens the target's position (local or world) from where it is when the delay ends to
    /// `position`.
    Handle MoveTo(SceneObject& target, const glm::vec3& position, Space space, TweenSettings settings = {});

    /// Stops one tween where it is; its completion is not called.
    void Stop(Handle handle);
    /// Stops every tween whose target is `target`; no completion is called.
    void StopAll(SceneObject& target);
    bool IsRunning(Handle handle) const;
    std::size_t RunningCount() const;
    std::size_t RunningCount(SceneObject& target) const;

    void Update() override;

private:
    enum class Kind { Float, Colour, Scale, Move };
    struct Tween {
        std::uint64_t id = 0;
        Kind kind = Kind::Float;
        Space space = Space::Local;
        Ref<SceneObject> target;
        TweenSettings settings;
        bool hasListener = false;
        glm::vec4 from{0.0f};
        glm::vec4 to{0.0f};
        std::function<void(float)> onFloat;
        std::function<void(const glm::vec4&)> onColor;
        std::uint64_t startFrame = 0;
        double waited = 0.0;    // game time spent in the delay
        double passTime = 0.0;  // game time into the current pass
        int passes = 0;         // passes finished
        bool begun = false;     // the delay is over
        bool backwards = false;
        bool done = false;
    };

    Handle Add(std::unique_ptr<Tween> tween);
    void Advance(Tween& tween, double dt);
    /// Applies the value at `progress` of the current pass; false when a callback ended it.
    bool Apply(Tween& tween, double progress);
    bool IsStale(const Tween& tween) const;

    std::vector<std::unique_ptr<Tween>> tweens_;  // creation order
    std::uint64_t nextId_ = 1;
    double lastGameTime_ = 0.0;
};

}  // namespace engine
