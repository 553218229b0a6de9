/*
 * Chains one engine tween per point: the completion callback of each move starts the next, until
 * the index passes the end of the list and the closing actions run. An empty list reaches them on
 * activation.
 */
#include "game/presentation/TweenMoves.h"

#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace tovira {

using engine::TweenSystem;

void TweenMoves::OnEnable() {
    startPos = isLocal ? GetTransform().LocalPosition() : GetTransform().Position();
    NextStep();
}

void TweenMoves::NextStep() {
    TweenSystem& tweens = TweenSystem::Of(GetScene());
    if (step >= static_cast<std::int32_t>(toPositions.size())) {
        tweens.StopAll(Owner());
        if (completeActiveOff) Owner().SetActive(false);
        if (completeDestroy) {
            if (auto* target = destroyObject.Get())
                engine::Destroy(*target);
            else
                engine::Destroy(Owner());
        }
        return;
    }
    const ToPosition& point = toPositions[static_cast<std::size_t>(step)];
    // With a start of (10, 0, 0), a relative point (5, 0, 0) leads to (15, 0, 0), whatever the
    // points before it.
    const glm::vec3 target = isRelative ? point.toPosition + startPos : point.toPosition;
    tweens.MoveTo(Owner(), target, isLocal ? TweenSystem::Space::Local : TweenSystem::Space::World,
                  {.time = point.time, .onComplete = [this] { NextStep(); }, .listener = this});
    ++step;
}

}  // namespace tovira
