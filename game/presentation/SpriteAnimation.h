#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

/// A flip-book: shows `spriteList` on `spriteRenderer` one after the other, `oneFrameTime`
/// seconds each, from the first sprite at every activation.
class SpriteAnimation : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Sprite>> spriteList;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    float oneFrameTime = 0.0f;

    // Run time.
    engine::RoutineHandle animationRoutine;
    /// Index of the next sprite.
    std::int32_t counter = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FrameRoutine();
};

}  // namespace tovira
