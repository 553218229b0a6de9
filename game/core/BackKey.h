#pragma once

#include <cstdint>

#include "engine/time/Time.h"

namespace tovira {

/// One Back key press is answered once: whatever is drawn on top (a full-screen advertisement,
/// then the topmost dialog) takes it, and the screens behind ask whether it is taken before
/// they act on it.
struct BackKey {
    static bool TakenThisFrame() { return takenFrame != 0 && takenFrame == engine::Time::FrameCount(); }
    static void Take() { takenFrame = engine::Time::FrameCount(); }
    /// Nothing taken: how a new run starts.
    static void Forget() { takenFrame = 0; }

private:
    static inline std::uint64_t takenFrame = 0;
};

}  // namespace tovira
