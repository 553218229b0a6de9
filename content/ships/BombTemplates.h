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
};

}  // namespace tovira::content
