#pragma once

#include <array>

#include "engine/scene/Component.h"

namespace tovira {

/// Plays the game headless, as a player would: it looks at the course ahead by lane, within
/// sight, flicks away from what it cannot break before reaching it and towards coins and
/// pick-ups, and presses the super-bomb button when a wall comes.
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
