#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// A rectangle of a UI object, laid out inside its parent's rectangle.
///
/// Anchors (0…1 of the parent rectangle) and pivot (0…1 of this one) work as in common UI
/// systems: the object's local position is the offset of its pivot from the anchor point,
/// and its size is the anchors' span of the parent plus `sizeDelta`. With the default anchors
/// and pivot at the centre, local position is the offset from the parent's centre and
/// `sizeDelta` is the size. Units are canvas units (the reference is 1080 × 1920).
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    /// The actual size.
    glm::vec2 Size() const;
    /// Sets `sizeDelta` so that the actual size becomes `size`.
    void SetSize(glm::vec2 size);
    /// This rectangle in its own local space (origin at the pivot): x, y (bottom left), w, h.
    glm::vec4 LocalRect() const;
    /// From this object's local space to canvas space (origin at the canvas centre).
    glm::mat4 CanvasMatrix() const;
    /// This rectangle's corners in canvas space, ignoring rotation: x, y (bottom left), w, h.
    glm::vec4 CanvasRect() const;
    /// Whether a canvas-space point lies inside the (possibly rotated, scaled) rectangle.
    bool Contains(glm::vec2 canvasPoint) const;

    /// The rectangle of the parent, or null at a root.
    RectTransform* ParentRect() const;
    /// Size of the parent rectangle (the canvas's for a root without one).
    glm::vec2 ParentSize() const;
};

}  // namespace engine
