#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"

namespace tovira {

/// Places its object vertically once, when it starts, at `yrate` half-heights of `tform`.
class AlignmentPos : public engine::Component {
public:
    engine::Ref<engine::RectTransform> tform;
    float yrate = 0.0f;
    /// Half the width and half the height of `tform`, stored at the start.
    glm::vec2 size{0.0f};

protected:
    void OnStart() override;
};

}  // namespace tovira
