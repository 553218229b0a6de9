#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// The root of a user interface. Its rectangle is the screen in canvas units: the 1080 × 1920
/// reference scaled to fit the screen, heightened to fill a taller one. On a screen wider than
/// the reference (a landscape monitor) the interface keeps to a centred column of the
/// reference's shape, and the world fills the sides; a canvas with `fillScreen` (a fade's
/// cover) spans the whole width. Canvases draw in `sortingOrder`, after the world. A canvas
/// brings the scene's `EventSystem` with it.
class Canvas : public Component {
public:
    static constexpr glm::vec2 ReferenceSize{1080.0f, 1920.0f};

    int sortingOrder = 0;
    bool fillScreen = false;

    /// The canvas size in canvas units for the current screen (`Input::ScreenSize`): the
    /// interface's column.
    static glm::vec2 LogicalSize();
    /// The whole screen in canvas units (wider than `LogicalSize` on a landscape screen).
    static glm::vec2 ScreenLogicalSize();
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
