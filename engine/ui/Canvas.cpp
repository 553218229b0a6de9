/*
 * Converts between screen pixels and canvas units and keeps the canvas's rectangle matched to the
 * screen. The scale is worked out from the current screen size at each call, and OnUpdate sizes
 * the rectangle again, so a resized screen or a changed `fillScreen` is picked up there.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Canvas::ScaleFactor() {
    const glm::vec2 screen = Input::ScreenSize();
    // The smaller ratio lets the whole reference fit: 1920 × 1080 pixels give min(1.78, 0.5625) =
    // 0.5625, so LogicalSize is 1080 × 1920.
    return std::min(screen.x / ReferenceSize.x, screen.y / ReferenceSize.y);
}

glm::vec2 Canvas::ScreenLogicalSize() {
    const float scale = ScaleFactor();
    return scale > 0 ? Input::ScreenSize() / scale : ReferenceSize;
}

glm::vec2 Canvas::LogicalSize() {
    const glm::vec2 screen = ScreenLogicalSize();
    return {std::min(screen.x, screen.y * ReferenceSize.x / ReferenceSize.y), screen.y};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screen) {
    const float scale = ScaleFactor();
    return (screen - Input::ScreenSize() * 0.5f) / (scale > 0 ? scale : 1.0f);
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvas) {
    return canvas * ScaleFactor() + Input::ScreenSize() * 0.5f;
}

void Canvas::OnCreate() {
    auto* rect = Owner().GetComponent<RectTransform>();
    if (!rect) rect = &Owner().AddComponent<RectTransform>();
    rect->sizeDelta = fillScreen ? ScreenLogicalSize() : LogicalSize();
    EventSystem::Of(GetScene());
}

void Canvas::OnUpdate() {
    if (auto* rect = Owner().GetComponent<RectTransform>())
        rect->sizeDelta = fillScreen ? ScreenLogicalSize() : LogicalSize();
}

}  // namespace engine
