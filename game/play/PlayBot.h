#pragma once

#include <array>
#include <optional>
#include <vector>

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
    /// Cannonballs are watched from farther off: they come fast, and a dodge needs time.
    float ballSight = 30.0f;

    /// A cannonball in flight as the bot sees it: its x, its distance ahead of the ship and its
    /// speed along the course (negative: coming at the ship).
    struct Ball {
        float x = 0.0f;
        float dz = 0.0f;
        float vz = 0.0f;
    };
    /// How far behind the ship's centre an obstacle still touches a ship that turns into its
    /// lane: half a ship and half a rock, with a margin.
    static constexpr float AlongsideReach = 1.2f;
    /// Seconds looked ahead, and the reach of a ball into the ship (half the ship's size plus
    /// a ball's radius, with a margin), across and along the course.
    static constexpr float ContactHorizon = 2.5f;
    static constexpr float ContactHalfWidth = 0.62f;
    static constexpr float ContactHalfLength = 0.85f;
    /// When the first of `balls` would meet a ship at `shipX` that turns towards `targetX`
    /// after `delay` seconds and sails on at `shipSpeed`; nothing if none does within
    /// `ContactHorizon`.
    static std::optional<float> FirstBallContact(const std::vector<Ball>& balls, float shipX, float targetX,
                                                 float shipSpeed, float delay = 0.0f);

    int Flicks() const { return flicks; }
    int SuperBombPresses() const { return presses; }

    /// The value of each lane (left, centre, right) as the bot judges it now; higher is better.
    std::array<float, 3> JudgeLanes() const;

protected:
    void OnUpdate() override;

private:
    struct Outlook;
    // The phases of one judgement, each adding to the value of the lanes it sees.
    void JudgeObstacles(const Outlook& outlook, std::array<float, 3>& value) const;
    void JudgeCannonballs(const Outlook& outlook, std::array<float, 3>& value) const;
    void JudgePrizes(const Outlook& outlook, std::array<float, 3>& value) const;
    void JudgeBossBarrels(const Outlook& outlook, std::array<float, 3>& value) const;

    float untilNextLook = 0.0f;
    int flicks = 0;
    int presses = 0;
};

}  // namespace tovira
