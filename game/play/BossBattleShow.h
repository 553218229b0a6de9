#pragma once

#include <glm/vec3.hpp>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"

namespace tovira {

/// What the player sees and hears when a boss comes and goes: the warning and the boss music
/// at the start; at the clear, the foam where it sank, its treasure, its coins and its score.
/// Lives next to the `PlayerController`, which keeps the battle's state and asks for these.
class BossBattleShow : public engine::Component {
public:
    // Scene references, set on the play screen.
    engine::Template bigTreasure;
    engine::Ref<engine::SceneObject> foamEffect;

    /// The boss music, the warning and the boss display.
    void Warn();
    /// The boss display goes, the cleared boss is counted and its coins credited.
    void Cleared();
    /// Twelve seconds: the foam, the treasure, the boss's coins and then its score. Awaited by
    /// the controller's clear routine.
    engine::Routine Reward(glm::vec3 wreckPos);

private:
    /// Credited at the clear, shown by the reward's big coin.
    int creditedCoins = 0;
};

}  // namespace tovira
