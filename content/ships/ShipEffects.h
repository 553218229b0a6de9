#pragma once

#include "engine/scene/SceneObject.h"

namespace tovira::content {

/// The effects that sail with the player's ship, built hidden under the ship's lane carrier;
/// the ship model shows and hides them.
class ShipEffects {
public:
    /// A translucent, gently pulsing bubble around the ship.
    static engine::SceneObject& Barrier(engine::SceneObject& parent);
    /// Hearts rising in a burst of sparkles; hides itself when done, ready to play again.
    static engine::SceneObject& HeartSparkle(engine::SceneObject& parent);
    /// The wreck: a burst of fire and flames licking the deck.
    static engine::SceneObject& CrashFire(engine::SceneObject& parent);
    /// Dark smoke billowing up from the wreck, for as long as it shows.
    static engine::SceneObject& Smoke(engine::SceneObject& parent);
};

}  // namespace tovira::content
