/*
 * Builds a row of lamp images and recolours it; Setup fills `lamps`, and the index there is the
 * number LampOn compares.
 */
#include "game/field/LampController.h"

#include "engine/scene/Scene.h"

namespace tovira {

void LampController::Setup(int count, int active) {
    std::vector<engine::SceneObject*> old;
    for (engine::Transform* child : GetTransform().Children())
        if (child->Owner().IsAlive()) old.push_back(&child->Owner());
    for (engine::SceneObject* o : old) engine::Destroy(*o);

    lamps.clear();
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& lamp = GetScene().CreateCopy(item, &GetTransform());
        auto* image = lamp.GetComponent<engine::Image>();
        if (image && i == active) image->color = engine::colors::Red;
        lamp.SetActive(true);
        // A lamp without an `Image` still takes its entry, so the later lamps keep their numbers;
        // LampOn passes over the empty reference.
        lamps.push_back(image);
    }
}

void LampController::LampOn(int num) {
    for (std::size_t i = 0; i < lamps.size(); ++i)
        if (auto* image = lamps[i].Get())
            image->color = static_cast<int>(i) == num ? engine::colors::Red : engine::colors::White;
}

}  // namespace tovira
