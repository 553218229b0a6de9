#pragma once

#include <cstdint>
#include <functional>

#include <glm/vec3.hpp>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Ease.h"

namespace tovira {

/// Moves its object from `from` to `to`. Starts by itself on activation with `playOnAwake`,
/// or on `Run` (coin tokens, the ship-select carousel, the sinking boss).
class TweenMove : public engine::Component {
public:
    bool playOnAwake = false;
    bool isLoop = false;
    bool loopPingPong = false;
    engine::Ease::Type easeType = engine::Ease::Type::EaseInQuad;
    float delay = 0.0f;
    float time = 1.0f;
    float wait = 0.0f;
    bool completeActiveOff = false;
    bool completeDestroy = false;
    /// Move in the parent's space; otherwise `to` is a world position (`from` is always local).
    bool isLocal = true;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    /// Objects whose local positions stand in for `from` and `to` on activation.
    engine::Ref<engine::SceneObject> fromObj;
    engine::Ref<engine::SceneObject> toObj;
    /// When not 0, the duration is drawn at random between the chosen time and this.
    float toTime = 0.0f;
    /// When 0 or more, the duration of every run, whatever the caller passes.
    float customTime = -1.0f;
    std::function<void()> completeAction;
    std::function<void(int)> completeActionInt;
    std::int32_t returnValue = 0;

    bool IsBusy() const { return isBusy; }
    void SetIsBusy(bool busy) { isBusy = busy; }

    /// Places the object at `from` (local) and moves it to `to` over `time` (negative: the
    /// component's own), waiting `delay` first (0: the component's own delay).
    void Run(const glm::vec3& from, const glm::vec3& to, float time, float delay);

    void SetTime(float t) { customTime = t; }
    void SetFromObj(engine::SceneObject* obj) { fromObj = obj; }
    void SetToObj(engine::SceneObject* obj) { toObj = obj; }
    void SetFrom(const glm::vec3& v) { from = v; }
    void SetTo(const glm::vec3& v) { to = v; }
    void SetCompleteAction(std::function<void()> action) { completeAction = std::move(action); }
    void SetCompleteActionInt(std::function<void(int)> action, std::int32_t value) {
        completeActionInt = std::move(action);
        returnValue = value;
    }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnComplete();

    bool isBusy = false;
};

}  // namespace tovira
