#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/routines/RoutineScheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"

namespace engine {

/// Owns every scene object and runs the frame loop.
///
/// One frame (`Step`):
///   work dispatched from other threads → fixed physics steps (0.02 s of game time, at most 8)
///   → `OnStart` of components new since the last frame → `OnUpdate` → routines → systems'
///   `Update` (tweens) → `OnLateUpdate` → destruction of what died this frame.
/// Input is read by the caller before `Step`; drawing happens after it.
class Scene {
public:
    static constexpr int MaxFixedSteps = 8;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene being run (the last one made that still exists), or null.
    static Scene* Active();

    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Builds a fresh copy of `tmpl` under `parent`. The copy's components get their
    /// `OnCreate`/`OnEnable` once the whole tree is built.
    SceneObject& CreateCopy(const Template& tmpl, Transform* parent = nullptr);

    /// Dead at once (no more callbacks or contacts, not found, every Ref empty, routines
    /// stopped); `OnDisable`/`OnDestroy` and freeing come at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    /// The first component of type T, in creation order, that is enabled on an object active
    /// in the hierarchy.
    /// The answer is kept until a component is added, enabled, disabled or destroyed, or an
    /// object's active state in the hierarchy changes: asking every frame costs nothing.
    template <class T>
    T* FindFirst() const {
        const std::uint32_t key = ComponentTypeId<T>();
        if (key < found_.size() && found_[key].version == version_) return static_cast<T*>(found_[key].hit);
        T* hit = nullptr;
        for (Component* c : components_)
            if (auto* t = Component::Cast<T>(c))
                if (c->IsAlive() && c->enabled_ && c->owner_->ActiveInHierarchy()) {
                    hit = t;
                    break;
                }
        if (key >= found_.size()) found_.resize(key + 1);
        found_[key] = Found{version_, hit};
        return hit;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = Component::Cast<T>(c))
                if (c->IsAlive() && (includeInactive || (c->enabled_ && c->owner_->ActiveInHierarchy())))
                    out.push_back(t);
        return out;
    }
    /// The first active object with this tag, or null. Like `FindFirst`, the answers are kept
    /// until the scene changes.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    /// The first active object with this name, or null.
    SceneObject* Find(std::string_view name) const;
    /// Live objects without a parent, in creation order.
    std::vector<SceneObject*> Roots() const;
    std::size_t ObjectCount() const;

    /// Runs one frame that lasted `realSeconds` of real time.
    void Step(double realSeconds);
    /// The fixed physics steps start again from a whole step, as in a new scene: what is built
    /// now steps the same however long the scene ran before.
    void RestartFixedSteps() { fixedAccumulator_ = 0.0; }

    RoutineScheduler& Routines() { return routines_; }

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    /// Delivers a trigger contact to every live component of `target`.
    void SendTrigger(SceneObject& target, SceneObject& other);
    void BroadcastFocus(bool focused);
    void BroadcastBackground(bool background);

private:
    friend class SceneObject;
    friend class Component;

    void AttachComponent(SceneObject& object, std::unique_ptr<Component> component);
    void Refresh(Component& component);
    void RefreshSubtree(SceneObject& object);
    const std::vector<SceneObject*>& Tagged(std::string_view tag) const;
    /// Something `FindFirst` or the tag searches look at changed: their kept answers are stale.
    void StructureChanged() { ++version_; }
    void MarkDead(SceneObject& object);
    void MarkDead(Component& component);
    void SetLive(Component& component, bool live);
    void RunFixedSteps();
    void Flush();
    template <class Fn>
    void ForEachLive(Fn&& fn);

    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Component*> components_;                 // creation order
    // Beside components_: 1 for the alive and live, the ones a frame calls. A frame reads
    // these bytes instead of every component, so hidden screens cost next to nothing.
    std::vector<std::uint8_t> stepped_;
    bool awaitingStart_ = false;                  // a component went live since the last OnStart pass
    std::vector<Ref<Component>> pendingRefresh_;  // added while a template was built
    std::vector<Component*> dying_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    RoutineScheduler routines_;
    double fixedAccumulator_ = 0.0;
    int buildDepth_ = 0;
    bool hasDead_ = false;
    Scene* previousActive_ = nullptr;
    struct Found {
        std::uint64_t version = 0;
        void* hit = nullptr;  // a T* for the type of its index
    };
    std::uint64_t version_ = 1;
    mutable std::vector<Found> found_;  // by ComponentTypeId
    struct TagFound {
        std::string tag;
        std::uint64_t version = 0;
        std::vector<SceneObject*> objects;
    };
    mutable std::vector<TagFound> tagged_;  // a few tags are asked for, again and again
};

/// Destroys an object or component of the scene it belongs to.
void Destroy(SceneObject& object);
void Destroy(Component& component);

}  // namespace engine
