/*
 * Works out whether an object is active through its ancestors, and has the scene refresh the
 * subtree only when that answer changes, by SetActive or by a new parent.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->Owner().activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    // Under an inactive ancestor the flag changes but the answer stays false, so no hooks run.
    if (ActiveInHierarchy() != was) scene_.RefreshSubtree(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    scene_.AttachComponent(*this, std::move(component));
}

void SceneObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    if (ActiveInHierarchy() != wasActiveInHierarchy) scene_.RefreshSubtree(*this);
}

}  // namespace engine
