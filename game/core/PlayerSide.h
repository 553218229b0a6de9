#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/SceneObject.h"
#include "game/core/CurrentImplementation.h"

namespace tovira {

/// What the course's objects see of the player's side of a play, and what the boss tells it.
/// The play's controller implements it.
class PlayerSide : public CurrentImplementation<PlayerSide> {
public:
    enum class BossMode : int { None = 0, Battle = 1, Clear = 2 };

    /// The ship's advancing carrier, or null.
    virtual engine::SceneObject* PlayerObject() const = 0;
    /// The ship sails this frame; enemies move only then.
    virtual bool IsMove() const = 0;
    virtual BossMode GetBossMode() const = 0;
    /// The z at which the boss started its battle.
    virtual float BossPos() const = 0;

    /// Called by the boss when it starts, with its z.
    virtual void BossBattleStart(float bossPosZ) = 0;
    /// Called by the boss when its hit points are gone, with its world position.
    virtual void SetBossClear(glm::vec3 bossPos) = 0;

protected:
    ~PlayerSide() = default;
};

}  // namespace tovira
