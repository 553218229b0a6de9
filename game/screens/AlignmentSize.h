#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"

namespace tovira {

/// Fits its widget to edge lines of the canvas once, when it starts. The lines are in
/// half-canvas units: -1 at the left or bottom edge, 0 in the centre, +1 at the right or top.
class AlignmentSize : public engine::Component {
public:
    enum class SizeMode : std::int32_t { XY_SIZE = 0, X_SIZE = 1, Y_SIZE = 2 };

    engine::Ref<engine::RectTransform> canvasRect;
    SizeMode sizeMode = SizeMode::XY_SIZE;
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

protected:
    void OnStart() override;
};

}  // namespace tovira
