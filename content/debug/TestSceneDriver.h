#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"

namespace tovira::content {

/// Makes the test scene answer: scrolls the sea, turns the box, moves it by keys or drags,
/// and swaps its colour when the button is clicked.
class TestSceneDriver : public engine::Component {
public:
    engine::Ref<engine::SceneObject> box;
    std::shared_ptr<engine::Material> sea;
    std::shared_ptr<engine::Material> boxMaterial;
    engine::Ref<engine::Button> button;
    /// Sea scroll in texture repeats per second.
    glm::vec2 seaFlow{0.0f, -0.25f};
    /// Box movement in units per second by key, and units per screen width by drag.
    float keySpeed = 3.0f;
    float dragSpeed = 6.0f;

    int Clicks() const { return clicks_; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Toggle();
    int clicks_ = 0;
    bool dragging_ = false;
    glm::vec2 lastPointer_{0.0f};
};

}  // namespace tovira::content
