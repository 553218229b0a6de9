#pragma once

#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"

namespace engine {

class SceneObject;
class Scene;
class Transform;

/// Base of every piece of behaviour attached to a scene object.
///
/// The scene calls the hooks in creation order: `OnCreate` once, when the object is first
/// active; `OnEnable`/`OnDisable` whenever the component starts or stops being active and
/// enabled; `OnStart` once, before its first `OnUpdate`; `OnUpdate` and `OnLateUpdate` every
/// frame; `OnDestroy` at the end of the frame it was destroyed in. After `Destroy` a
/// component gets no more frame or contact calls.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, created, alive, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_ && IsAlive(); }

    template <class T>
    T* GetComponent() const;

    /// Runs `routine` up to its first wait now, then once per frame after `OnUpdate`.
    /// The routine stops when this component is destroyed or its object deactivated.
    /// Refused (empty handle, warning) when the object is inactive or the component dead.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// A trigger contact between this object and `other` has begun.
    virtual void OnTrigger(SceneObject& other) { (void)other; }
    virtual void OnBackground(bool background) { (void)background; }
    virtual void OnFocus(bool focused) { (void)focused; }

private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // OnCreate has run
    bool started_ = false;  // OnStart has run
    bool live_ = false;     // OnEnable has run without a matching OnDisable
};

}  // namespace engine

#include "engine/scene/SceneObject.h"
