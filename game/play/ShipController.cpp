/*
 * Shows the state of the ship selected in the save data: its model, wake, hit-point counter and
 * effects. `Setup` comes first, because it fills `selectShip`, from which the wake and the hit
 * effect take their objects. The hit points themselves are kept in `GameData`; the counter is set
 * from there after a change.
 */
#include "game/play/ShipController.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/scene/Scene.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/Show.h"
#include "game/core/Tags.h"

namespace tovira {

void ShipController::Setup(ColliderController::Callback callback) {
    int id = SaveData::SelectShip();
    // With three records, 0 to 2 pass, while 3 or -1 falls back to 0. An empty list returns before
    // `callback` is handed on.
    if (id < 0 || static_cast<std::size_t>(id) >= ship.size()) {
        if (ship.empty()) {
            engine::Log::Error("ShipController: the play screen has no ship records; the play has no ship");
            selectShip = {};
            return;
        }
        // A play without a ship cannot be played: sail the first one instead.
        engine::Log::Warning("ShipController: no ship record for the selected ship " + std::to_string(id) +
                             "; the first ship sails instead");
        id = 0;
    }
    selectShip = ship[static_cast<std::size_t>(id)];
    Show(selectShip.model, true);
    if (auto* h = hp.Get())
        if (auto* pos = selectShip.hpPos.Get()) h->GetTransform().SetPosition(pos->GetTransform().Position());
    Show(barrierEffect, false);
    if (auto* relay = selectShip.colliderController.Get()) relay->Setup(std::move(callback));
}

void ShipController::Wake(bool on) { Show(selectShip.wake, on); }

void ShipController::ShowScore() {
    Show(hp, true);
    if (auto* counter = scoreManager.Get()) counter->SetScore(GameData::PlayerHp());
}

// A null `parent` creates the effect without one. If the ship has no `hitPos`, the effect stays
// where the copy was made.
void ShipController::HitEffect(engine::SceneObject* parent) {
    if (!hitEffect.IsValid()) return;
    engine::SceneObject& effect =
        GetScene().CreateCopy(hitEffect, parent ? &parent->GetTransform() : nullptr);
    if (auto* pos = selectShip.hitPos.Get())
        effect.GetTransform().SetPosition(pos->GetTransform().Position());
}

void ShipController::ShowBarrierEffect(bool mode) { Show(barrierEffect, mode); }

void ShipController::GetHp() {
    GameData::SetPlayerHp(GameData::PlayerHp() + 1);
    // Caps the hit points at 99: a pick-up at 99 gives 100, which is set back before the trace and
    // the counter read it.
    if (GameData::PlayerHp() >= 100) GameData::SetPlayerHp(99);
    engine::Trace::Write("hp", {{"hp", GameData::PlayerHp()}});
    if (auto* counter = scoreManager.Get()) counter->SetScore(GameData::PlayerHp());
    Show(getHpEffect, true);
}

void ShipController::Crash() {
    Show(hp, false);
    Show(barrierEffect, false);
    Show(crashEffect, true);
    Show(smokeEffect, true);
    if (auto* h = hp.Get()) {
        // Collected first, so that the walk over the children is over before `Destroy` is called
        // on one of them.
        std::vector<engine::SceneObject*> effects;
        for (engine::Transform* child : h->GetTransform().Children())
            if (child->Owner().IsAlive() && child->Owner().CompareTag(Tags::HpEffect))
                effects.push_back(&child->Owner());
        for (engine::SceneObject* e : effects) engine::Destroy(*e);
    }
}

// Separate from `SmokeOff`, so the smoke can outlast the crash effect.
void ShipController::CrashOff() { Show(crashEffect, false); }

void ShipController::SmokeOff() { Show(smokeEffect, false); }

}  // namespace tovira
