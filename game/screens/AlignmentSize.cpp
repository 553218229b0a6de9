/*
 * Turns four edge lines into a centre and a size in canvas units, then writes both to the widget
 * for the axes that the mode selects. An object without a rectangle is left alone silently, while
 * a missing canvas is logged.
 */
#include "game/screens/AlignmentSize.h"

#include <cmath>

#include "engine/app/Log.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

void AlignmentSize::OnStart() {
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::RectTransform* canvas = canvasRect.Get();
    if (!canvas) {
        engine::Log::Error("AlignmentSize on \"" + Owner().Name() +
                           "\": canvasRect is not set; set it to the canvas's rectangle");
        return;
    }
    const glm::vec2 reference = canvas->Size();
    // For lines on opposite sides of the centre: a canvas 1000 high with top 1 and bottom -0.5 has
    // edges at 500 and -250, so cy = 125 and h = 750.
    const float cy = reference.y / 2 * (top + bottom) / 2;
    const float h = reference.y / 2 * (std::abs(top) + std::abs(bottom));
    const float cx = reference.x / 2 * (left + right) / 2;
    const float w = reference.x / 2 * (std::abs(left) + std::abs(right));

    engine::Transform& t = GetTransform();
    // Read before anything is written, so the single-axis modes can put the other axis back
    // unchanged.
    const glm::vec3 position = t.LocalPosition();
    const glm::vec2 size = rect->Size();
    switch (sizeMode) {
        case SizeMode::XY_SIZE:
            t.SetLocalPosition({cx, cy, 0});
            rect->SetSize({w, h});
            break;
        case SizeMode::X_SIZE:
            t.SetLocalPosition({cx, position.y, 0});
            rect->SetSize({w, size.y});
            break;
        case SizeMode::Y_SIZE:
            t.SetLocalPosition({position.x, cy, 0});
            rect->SetSize({size.x, h});
            break;
    }
}

}  // namespace tovira
