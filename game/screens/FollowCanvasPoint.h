#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"

namespace tovira {

/// Keeps its object's local position at the centre of another rectangle, as its parent's space
/// sees it. The flying coins aim at transform positions; this puts the landing point on the
/// coin counter wherever the counter's anchors place it on this screen.
class FollowCanvasPoint : public engine::Component {
public:
    engine::Ref<engine::RectTransform> target;

    /// Moves there now (also every frame, after layout may have changed).
    void Follow();

protected:
    void OnStart() override { Follow(); }
    void OnLateUpdate() override { Follow(); }
};

}  // namespace tovira
