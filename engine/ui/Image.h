#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A widget that fills its rectangle: with a sprite, or a solid or rounded panel.
class Image : public Graphic {
public:
    enum class Shape { Rectangle, Rounded, Circle };

    std::shared_ptr<Sprite> sprite;
    Shape shape = Shape::Rectangle;
    /// Corner radius of a rounded panel, in canvas units.
    float cornerRadius = 24.0f;
    /// 0…1: how much of the image is drawn, from the left (progress bars).
    float fillAmount = 1.0f;
    bool preserveAspect = false;
};

}  // namespace engine
