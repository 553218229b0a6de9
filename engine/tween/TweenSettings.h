#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

/// How one tween runs: its timing, curve, loops and completion. Written with designated
/// initialisers at the call: `{.time = 0.2f, .ease = Ease::Type::EaseOutQuad}`.
struct TweenSettings {
    enum class Loop {
        None,      // one pass, then complete
        Restart,   // every pass runs from the start value to the end value
        PingPong,  // passes alternate forwards and backwards
    };
    /// `loopCount` for a loop that never ends (and so never completes).
    static constexpr int Forever = -1;

    /// Seconds of one pass; 0 or less jumps to the end on the first update.
    float time = 1.0f;
    /// Game seconds to wait before the first update; nothing is applied meanwhile.
    float delay = 0.0f;
    Ease::Type ease = Ease::Type::Linear;
    Loop loop = Loop::None;
    /// With a loop: the number of passes in all (a ping-pong pass there and back is two), or
    /// `Forever`. Ignored without a loop.
    int loopCount = Forever;
    /// Called once, after the last update of the last pass.
    std::function<void()> onComplete{};
    /// When set, the tween stops silently once this component is destroyed: set it to the
    /// component whose members the callbacks touch.
    Ref<Component> listener{};
};

}  // namespace engine
