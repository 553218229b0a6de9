#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/core/ScoreManager.h"
#include "game/field/ColliderController.h"

namespace tovira {

/// The visible ship of the play: holds the six ship models, shows the one chosen for the play,
/// relays its contacts, and switches its effects (wake, hit points above the ship, barrier,
/// heart pick-up, hits, the wreck). It does nothing by itself; the player controller calls it.
class ShipController : public engine::Component {
public:
    /// One ship model and its points, set on the screen.
    struct Ship {
        engine::Ref<engine::SceneObject> model;
        engine::Ref<engine::SceneObject> wake;
        /// Where hit effects appear.
        engine::Ref<engine::SceneObject> hitPos;
        /// Where the hit-point display stands above the ship.
        engine::Ref<engine::SceneObject> hpPos;
        /// The contact reporter on the ship's contact volume.
        engine::Ref<ColliderController> colliderController;
    };

    /// Index = ship id 0 … 5.
    std::vector<Ship> ship;
    /// The digit counter of the hit points, held by `hp`.
    engine::Ref<ScoreManager> scoreManager;
    engine::Ref<engine::SceneObject> hp;
    engine::Ref<engine::SceneObject> barrierEffect;
    engine::Ref<engine::SceneObject> getHpEffect;
    engine::Ref<engine::SceneObject> crashEffect;
    engine::Ref<engine::SceneObject> smokeEffect;
    engine::Template hitEffect;
    /// The ship in use, set by `Setup`.
    Ship selectShip;

    /// Shows the chosen ship (`SaveData::SelectShip`) and hands its contacts to `callback`.
    void Setup(ColliderController::Callback callback);
    void Wake(bool on);
    /// Shows the hit points above the ship.
    void ShowScore();
    /// A hit effect under `parent`, at the ship's hit point.
    void HitEffect(engine::SceneObject* parent);
    void ShowBarrierEffect(bool mode);
    /// One hit point more, never above 99.
    void GetHp();
    /// Hides the hit points and the barrier; shows the crash and the smoke.
    void Crash();
    void CrashOff();
    void SmokeOff();
};

}  // namespace tovira
