#pragma once

#include <string>

#include "engine/scene/Template.h"
#include "game/field/RouteManager.h"

namespace tovira::content {

/// The templates of what the course places and what drops from it.
///
/// Course objects (the `RouteManager::PrefabNo` slots):
/// - `ROCK1`–`ROCK3` ("Rock"): a boulder, a spire, a mossy cluster; five hit points over them.
/// - `TREASURE` ("Item1"): a trail of five gold coins leading to an open chest; every coin and
///   the chest is a coin pick-up, and the chest carries the coins it leads to, so a ship or an
///   enemy ship that takes the chest takes what is left of the trail.
/// - `CANNON` ("Item3"): a crate of cannon shells; the ship takes it for a load of super bombs.
/// - `BARREL` ("Item4"): a floating powder barrel that swallows every bomb that reaches it;
///   the ship pushes through it.
///
/// Items are named after their tags: "Item1" coin, "Item2" heart, "Item3" super-bomb pack,
/// "Item4" bomb-blocking buoy. Every course object and item vanishes at the clearing boundary.
class FieldTemplates {
public:
    static engine::Template Rock(int look);
    static engine::Template Treasure();
    static engine::Template Cannon();
    static engine::Template Barrel();
    /// The template behind a course slot; invalid for the enemy slots, which others fill.
    static engine::Template ForSlot(RouteManager::PrefabNo no);

    static engine::Template Coin();
    static engine::Template Heart();
    static engine::Template SuperBombPack();
    static engine::Template Buoy();
    /// The item template named `name` ("Item1"…"Item4"); invalid for any other name.
    static engine::Template Item(const std::string& name);

    /// A bomb's spark on a rock that holds; a rock's burst when it breaks. Both remove
    /// themselves when they have played.
    static engine::Template HitEffect();
    static engine::Template CrashEffect();

    /// Height of a rock's hit-point counter above the water.
    static constexpr float RockCounterHeight = 1.35f;
};

}  // namespace tovira::content
