/*
 * Finds the graphic on its object at each activation and runs one endless routine that steps
 * through the colours, waiting between steps.
 */
#include "game/presentation/ColorAnimation.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

void ColorAnimation::OnEnable() {
    label = Owner().GetComponent<engine::Text>();
    image = Owner().GetComponent<engine::Image>();
    // Cleared first, so that a material from an earlier activation is not kept when the renderer
    // is gone.
    material = nullptr;
    if (auto* renderer = Owner().GetComponent<engine::MeshRenderer>()) material = renderer->material;
    if (color.empty()) return;  // nothing to cycle through
    if (!label && !image && !material) return;
    StopRoutine(blinkRoutine);  // re-enabled without a deactivation: one routine only
    blinkRoutine = StartRoutine(BlinkRoutine());
}

engine::Routine ColorAnimation::BlinkRoutine() {
    while (true) {
        // The index moves before the colour is shown: from 0 with three colours the order is 1, 2,
        // 0. OnEnable has ruled out an empty list, which would divide by zero here.
        brinkIndex = (brinkIndex + 1) % static_cast<std::int32_t>(color.size());
        const engine::Color& c = color[static_cast<std::size_t>(brinkIndex)];
        if (material)
            material->color = c;
        else if (image)
            image->color = c;
        else if (label)
            label->color = c;
        co_await engine::WaitSeconds(speed);
    }
}

}  // namespace tovira
