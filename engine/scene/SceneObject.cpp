#include "engine/scene/SceneObject.h"

#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    scene_.StructureChanged();
}

void SceneObject::UpdateActiveInHierarchy() {
    const Transform* parent = transform_.Parent();
    const bool active = activeSelf_ && (!parent || parent->Owner().activeInHierarchy_);
    // Below an object whose answer stands, every answer stands too.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    scene_.StructureChanged();
    for (Transform* child : transform_.Children()) child->Owner().UpdateActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    // The whole subtree answers anew before any hook runs, so a hook sees the final state.
    UpdateActiveInHierarchy();
    if (ActiveInHierarchy() != was) scene_.RefreshSubtree(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    scene_.AttachComponent(*this, std::move(component));
}

void SceneObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    UpdateActiveInHierarchy();
    if (ActiveInHierarchy() != wasActiveInHierarchy) scene_.RefreshSubtree(*this);
}

}  // namespace engine
