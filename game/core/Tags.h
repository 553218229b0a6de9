#pragma once

#include <array>

namespace tovira {

/// The tags that contacts and searches tell objects apart by. A misspelt tag fails silently
/// (a contact that never fires), so every reader and writer spells them through these.
namespace Tags {

/// What the engine tags an object that was given no tag.
inline constexpr const char* Untagged = "Untagged";

inline constexpr const char* Rock = "Rock";

/// Enemy ships by type: small, medium, big, then the boss.
inline constexpr const char* SmallEnemy = "Enemy1";
inline constexpr const char* MediumEnemy = "Enemy2";
inline constexpr const char* BigEnemy = "Enemy3";
inline constexpr const char* Boss = "Enemy4";
/// The same, indexed by enemy type.
inline constexpr std::array<const char*, 4> EnemyShips = {SmallEnemy, MediumEnemy, BigEnemy, Boss};

inline constexpr const char* PlayerBomb = "PlayerBomb";
inline constexpr const char* EnemyBomb = "EnemyBomb";
inline constexpr const char* BossBomb = "BossBomb";

/// The pick-ups; item templates are named after their tags.
inline constexpr const char* Coin = "Item1";
inline constexpr const char* Heart = "Item2";
inline constexpr const char* SuperBombPack = "Item3";
/// The buoy that swallows every bomb reaching it.
inline constexpr const char* BombBlocker = "Item4";
inline constexpr std::array<const char*, 4> Items = {Coin, Heart, SuperBombPack, BombBlocker};

/// The hit-point hearts shown over the player's ship.
inline constexpr const char* HpEffect = "HpEffect";

/// The wall far behind the ship where what it has passed is removed. Not to be confused with
/// `Boundaries::EnemyBombLimit`, a wall found by name.
inline constexpr const char* ClearingBoundary = "EnemyOutside";

}  // namespace Tags

/// The walls that travel with the ship, found by their object names: a bomb vanishes at the
/// wall named for its side.
namespace Boundaries {

/// Ahead of the ship, where the player's bombs vanish.
inline constexpr const char* PlayerBombLimit = "playerOutside";
/// Behind the ship, where enemy bombs vanish. Not to be confused with
/// `Tags::ClearingBoundary`, tagged "EnemyOutside".
inline constexpr const char* EnemyBombLimit = "enemyOutside";
/// The name of the object carrying `Tags::ClearingBoundary`.
inline constexpr const char* Clearing = "clearOutside";

}  // namespace Boundaries

}  // namespace tovira
