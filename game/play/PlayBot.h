#pragma once

#include <array>

#include "engine/scene/Component.h"

namespace tovira {

/// Plays the game headless, as a player would: it looks at the course ahead by lane, within
/// sight, flicks away from what it cannot break or sink before reaching it (judging how fast
/// ships and cannonballs come at it) and towards coins, pick-ups and ships it can sink, dodges
/// the cannonballs it cannot outrun, and presses the super-bomb button when a wall comes or a
/// boss is to be sunk.
class PlayBot : public engine::Component {
public:
    /// How far ahead the bot looks, in course units.
    float sight = 14.0f;
    /// Seconds between two decisions (a player does not react every frame).
    float reactionTime = 0.15f;
    /// Bomb speed used to judge whether a rock breaks in time (units per second).
    float bombSpeed = 12.0f;

    int Flicks() const { return flicks; }
    int SuperBombPresses() const { return presses; }

    /// The value of each lane (left, centre, right) as the bot judges it now; higher is better.
    std::array<float, 3> JudgeLanes() const;

protected:
    void OnUpdate() override;

private:
    float untilNextLook = 0.0f;
    int flicks = 0;
    int presses = 0;
};

}  // namespace tovira
