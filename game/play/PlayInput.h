#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

class PauseControl;
class PlayerController;

/// The player's actions in one play, from whichever source (the flick, the keys, the bot, a
/// button, a loss of focus), taken at one place: the start of the play's next tick, before
/// the pause and the ship. A play's record is the list of what was taken and at which tick;
/// replaying it takes the same actions at the same ticks, so the play is the same. While a
/// record replays, live actions are ignored.
///
/// Added to the play screen before `PauseControl` and `PlayerController`.
class PlayInput : public engine::Component {
public:
    enum class Action : std::uint8_t { Left, Right, SuperBomb, Pause, Resume };
    static constexpr int ActionCount = 5;
    struct Taken {
        /// The play's tick that took it; the first tick of a play is 1.
        std::uint32_t tick = 0;
        Action action = Action::Left;
        bool operator==(const Taken&) const = default;
    };

    /// How the play started: what its record needs besides the actions.
    struct Start {
        std::int32_t courseSeed = 1;
        std::uint64_t randomSeed = 0;
        int ship = 0;
        int heartItems = 0;
        int superBombItems = 0;
        float startDistance = 0.0f;
    };

    // Scene references, set on the play screen.
    engine::Ref<PlayerController> player;
    engine::Ref<PauseControl> pause;

    /// Asks for `action` at the next tick.
    void Push(Action action);

    /// From now on the actions come from `record` (its ticks rising) and live ones are ignored.
    void Replay(std::vector<Taken> record);
    bool IsReplaying() const { return replaying_; }

    /// Every action taken so far, in order.
    const std::vector<Taken>& Record() const { return taken_; }
    /// Ticks begun so far.
    std::uint32_t Ticks() const { return tick_; }
    /// Taken as the play starts, before the ship spends its items.
    const Start& StartedWith() const { return start_; }

    /// What an action does, on a play screen without a `PlayInput` too.
    static void Apply(Action action, PlayerController* player, PauseControl* pause);
    /// Whether the play is under way: not paused, the ship sailing (no offer, wreck or stage
    /// message waiting). Steering and the super bomb are taken only then.
    static bool PlayRuns(const PlayerController* player, const PauseControl* pause);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::vector<Action> pending_;
    std::vector<Action> now_;
    std::vector<Taken> taken_;
    std::vector<Taken> replay_;
    std::size_t replayNext_ = 0;
    bool replaying_ = false;
    std::uint32_t tick_ = 0;
    Start start_;
};

}  // namespace tovira
