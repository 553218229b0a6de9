#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"

namespace engine {

class SceneObject;
class Scene;
class Transform;

namespace detail {
std::uint32_t NewComponentTypeId();
}

/// A small number of its own for each class, handed out on first use: lets the scene find
/// components by type without searching the class hierarchy every time.
template <class T>
std::uint32_t ComponentTypeId() {
    static const std::uint32_t id = detail::NewComponentTypeId();
    return id;
}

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
    /// `ComponentTypeId` of the class it was made as; 0 before it is added to an object.
    std::uint32_t TypeId() const { return typeId_; }

    template <class T>
    T* GetComponent() const;

    /// `dynamic_cast<T*>(component)`, each class's answer for T learnt once.
    template <class T>
    static T* Cast(Component* component);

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
    std::uint32_t typeId_ = 0;
    std::uint32_t slot_ = 0;  // its place in the scene's list, while it is in it
    bool enabled_ = true;
    bool created_ = false;  // OnCreate has run
    bool started_ = false;  // OnStart has run
    bool live_ = false;     // OnEnable has run without a matching OnDisable
};

template <class T>
T* Component::Cast(Component* component) {
    if constexpr (std::is_same_v<T, Component>) {
        return component;
    } else {
        const std::uint32_t type = component->typeId_;
        if constexpr (std::is_base_of_v<Component, T>)
            if (type == ComponentTypeId<T>()) return static_cast<T*>(component);
        // Main thread only, like the rest of the scene. By class id: 1 a T, -1 not, 0 not yet asked.
        static std::vector<std::int8_t> known;
        if (type < known.size() && known[type] < 0) return nullptr;
        T* t = dynamic_cast<T*>(component);
        if (type != 0) {
            if (type >= known.size()) known.resize(type + 1, 0);
            known[type] = t ? 1 : -1;
        }
        return t;
    }
}

}  // namespace engine

#include "engine/scene/SceneObject.h"
