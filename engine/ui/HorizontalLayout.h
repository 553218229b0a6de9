#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// Lines up the active children that have a `RectTransform` in one row, centred on this
/// object, `spacing` canvas units apart, each frame before drawing (a row of page lamps).
class HorizontalLayout : public Component {
public:
    float spacing = 16.0f;

    /// Places the children now.
    void Arrange();

protected:
    void OnLateUpdate() override { Arrange(); }
};

}  // namespace engine
