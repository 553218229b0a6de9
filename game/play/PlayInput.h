#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tovira {

/// The player's actions in one play, from whichever source (the flick, the keys, the bot, a
/// button, a loss of focus), taken at one place: the start of the ship's next tick. A play's
/// record is the list of what was taken and at which tick; replaying it gives the same actions
/// at the same ticks, so the play is the same. While a record replays, live actions are
/// ignored.
class PlayInput {
public:
    enum class Action : std::uint8_t { Left, Right, SuperBomb, Pause, Resume };
    static constexpr int ActionCount = 5;
    struct Taken {
        /// The ship's tick that took it; the first tick of a play is 1.
        std::uint32_t tick = 0;
        Action action = Action::Left;
        bool operator==(const Taken&) const = default;
    };

    /// Asks for `action` at the next tick.
    void Push(Action action);
    /// Starts the next tick and returns what it takes, in the order asked.
    std::span<const Action> BeginTick();

    /// From now on the actions come from `record` (its ticks rising) and live ones are ignored.
    void Replay(std::vector<Taken> record);
    bool IsReplaying() const { return replaying_; }

    /// Every action taken so far, in order.
    const std::vector<Taken>& Record() const { return taken_; }
    /// Ticks begun so far.
    std::uint32_t Ticks() const { return tick_; }

private:
    std::vector<Action> pending_;
    std::vector<Action> now_;
    std::vector<Taken> taken_;
    std::vector<Taken> replay_;
    std::size_t replayNext_ = 0;
    bool replaying_ = false;
    std::uint32_t tick_ = 0;
};

}  // namespace tovira
