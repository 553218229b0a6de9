#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The templates of the enemy ships and the boss that the course places (the `ENEMY1` to
/// `ENEMY4` slots), each carrying an `EnemyController` wired to its models and effects.
///
/// - Ordinary ships ("Enemy1" to "Enemy3", small, medium, big): a dark hull turned to sail
///   towards falling z, its hit points over it, a wake, one to three bow guns whose muzzles
///   glow red just before they fire "EnemyBomb" cannonballs, a burst where a bomb hits, and an
///   explosion as it sinks.
/// - The boss ("Enemy4"): a fortress across the three lanes with one gun per lane firing
///   "BossBomb" cannonballs, five looks shown one per stage, fires breaking out one a second
///   and smoke as it sinks twelve units down.
class EnemyShips {
public:
    /// 0 small, 1 medium, 2 big; other values give 0.
    static engine::Template Ship(int size);
    static engine::Template Boss();
    /// Seconds the sunk boss takes to go under.
    static constexpr float BossSinkTime = 8.0f;
};

}  // namespace tovira::content
