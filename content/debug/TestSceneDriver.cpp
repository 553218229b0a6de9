/*
 * Runs the test scene's motion once a frame: the sea scrolls first and needs only its material,
 * then the box turns, moves by keys and drag, and is kept within bounds. Clicks arrive separately
 * through the button's listener, added in OnStart, and recolour the shared box material. The
 * button must be set before OnStart.
 */
#include "content/debug/TestSceneDriver.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace tovira::content {

using engine::Input;
using engine::Key;

void TestSceneDriver::OnStart() {
    if (engine::Button* b = button.Get()) b->onClick.AddListener([this] { Toggle(); });
}

void TestSceneDriver::Toggle() {
    ++clicks_;
    if (!boxMaterial) return;
    boxMaterial->color = (clicks_ % 2) ? engine::Rgb(80, 200, 120) : engine::Rgb(230, 90, 50);
}

void TestSceneDriver::OnUpdate() {
    const float dt = engine::Time::FrameTime();
    if (sea) {
        sea->mainTextureOffset += seaFlow * dt;
        sea->mainTextureOffset = glm::fract(sea->mainTextureOffset);  // stays precise however long it runs
    }
    engine::SceneObject* target = box.Get();
    if (!target) return;
    engine::Transform& t = target->GetTransform();
    t.Rotate({0.0f, 40.0f * dt, 0.0f});

    glm::vec3 move(0.0f);
    if (Input::KeyHeld(Key::Left) || Input::KeyHeld(Key::A)) move.x -= 1;
    if (Input::KeyHeld(Key::Right) || Input::KeyHeld(Key::D)) move.x += 1;
    if (Input::KeyHeld(Key::Up) || Input::KeyHeld(Key::W)) move.z += 1;
    if (Input::KeyHeld(Key::Down) || Input::KeyHeld(Key::S)) move.z -= 1;
    glm::vec3 p = t.LocalPosition() + move * keySpeed * dt;

    // A press on the canvas's widgets is theirs (the button clicks through the event
    // system); any other press drags the box.
    const glm::vec2 pointer = Input::PointerPosition();
    if (Input::PointerPressed()) {
        const auto hit = engine::EventSystem::Of(GetScene()).Raycast(engine::Canvas::ScreenToCanvas(pointer));
        dragging_ = hit.target == nullptr;
        lastPointer_ = pointer;
    }
    if (dragging_ && Input::PointerHeld()) {
        // Width divides both axes, so a drag moves the box equally far either way; the floor of 1
        // avoids dividing by zero. At 1000 pixels wide, a 100-pixel drag moves it 0.6 units.
        const float width = std::max(Input::ScreenSize().x, 1.0f);
        p.x += (pointer.x - lastPointer_.x) / width * dragSpeed;
        p.z += (pointer.y - lastPointer_.y) / width * dragSpeed;
        // Updated even where the clamp below holds the box, so it moves back as soon as the drag
        // turns.
        lastPointer_ = pointer;
    }
    if (Input::PointerReleased()) dragging_ = false;
    p.x = std::clamp(p.x, -3.0f, 3.0f);
    p.z = std::clamp(p.z, -2.0f, 12.0f);
    t.SetLocalPosition(p);
}

}  // namespace tovira::content
