#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/play/GameScreen.h"
#include "game/play/PlayInput.h"

namespace tovira {

/// A watched play: the play screen driven by a downloaded record. P or space holds it, 1, 2 and
/// 4 set its speed; Back (the button or key) returns to the ranking, as the play's end does
/// a moment after its last tick or its wreck. A record that cannot be shown leaves only its
/// message and Back.
class ReplayScreen : public GameScreen {
public:
    /// Seconds the end of the watched play stays on screen.
    static constexpr double EndWait = 2.5;

    /// Scene data; `input` is empty when the record cannot be shown.
    engine::Ref<PlayInput> input;
    std::uint32_t ticks = 0;
    /// Puts back what watching changed (the selected ship, the ship's values, the seeds).
    std::function<void()> restore;

    void OnExit() override;
    /// The watched ship was wrecked: the record ends there.
    void Wrecked() { wrecked_ = true; }
    int Speed() const { return speed_; }
    bool IsHeld() const { return held_; }
    bool IsLeaving() const { return leaving_; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void ApplySpeed() const;

    int speed_ = 1;
    bool held_ = false;
    bool leaving_ = false;
    bool wrecked_ = false;
    double endedAt_ = -1.0;
};

}  // namespace tovira
