#pragma once

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

/// Base of the widgets that draw (images and texts): a colour, and whether presses can land
/// on it.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    /// `color.a` times the alpha of every canvas group above.
    float EffectiveAlpha() const;
};

}  // namespace engine
