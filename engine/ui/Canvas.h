#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// The root of a user interface. Its rectangle is the screen in canvas units: the 1080 × 1920
/// reference scaled to fit the screen, widened or heightened to fill it. Canvases draw in
/// `sortingOrder`, after the world. A canvas brings the scene's `EventSystem` with it.
class Canvas : public Component {
public:
    static constexpr glm::vec2 ReferenceSize{1080.0f, 1920.0f};

    int sortingOrder = 0;

    /// The canvas size in canvas units for the current screen (`Input::ScreenSize`).
    static glm::vec2 LogicalSize();
    /// Canvas units per screen pixel's inverse: screen pixels = canvas units × ScaleFactor().
    static float ScaleFactor();
    /// Screen pixels (y up) to canvas space (origin at the centre) and back.
    static glm::vec2 ScreenToCanvas(glm::vec2 screen);
    static glm::vec2 CanvasToScreen(glm::vec2 canvas);

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace engine
