#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The player's two bombs. Both are tagged "PlayerBomb" and carry a weightless light body, a
/// trigger sphere and a `BombController`; one fire push of `GameData::BombSpeed` (100) sends
/// them off at `Speed`, well ahead of the cruising ship.
class BombTemplates {
public:
    /// Mass that turns the fire push into `Speed`: velocity = push × fixed step / mass.
    static constexpr float Mass = 0.16f;
    static constexpr float Speed = 100.0f * 0.02f / Mass;
    static constexpr float Radius = 0.15f;

    /// A dark iron cannonball.
    static engine::Template Bomb();
    /// A glowing ball of fire.
    static engine::Template SuperBomb();

    /// The enemies' cannonballs, tagged "EnemyBomb" (ordinary ships) and "BossBomb" (the
    /// boss): bigger than the player's, red and purple hot, and slower, so that a player who
    /// watches the water can dodge them. Fired with the same push, negated.
    static constexpr float EnemyMass = 0.36f;
    static constexpr float EnemySpeed = 100.0f * 0.02f / EnemyMass;
    static constexpr float EnemyRadius = 0.17f;
    static constexpr float BossMass = 0.4f;
    static constexpr float BossSpeed = 100.0f * 0.02f / BossMass;
    static constexpr float BossRadius = 0.22f;
    static engine::Template EnemyBomb();
    static engine::Template BossBomb();
};

}  // namespace tovira::content
