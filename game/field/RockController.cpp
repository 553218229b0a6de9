/*
 * Runs a rock's life from its first hit-point display to its removal. OnTrigger sorts contacts by
 * tag and sends bombs to HitBomb, whose result tells whether that hit broke the rock. The hit
 * points are kept in the display's ScoreManager, so the figure shown and the rock's strength are
 * one value.
 */
#include "game/field/RockController.h"

#include "engine/scene/Scene.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayerSide.h"
#include "game/core/ScoreSink.h"
#include "game/core/Tags.h"
#include "game/field/ItemGenerator.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

void RockController::OnCreate() {
    sm = SoundManager::Instance();
    if (auto* counter = scoreManager.Get()) counter->SetScore(GameConst::RockMaxHp);
    if (auto* display = hp.Get()) display->SetActive(true);
}

void RockController::OnUpdate() {
    // Once the ship is level with the rock no shot of its own can reach it, and the figure,
    // sized for the course ahead, would only grow huge across the bottom of the screen.
    engine::SceneObject* display = hp.Get();
    if (!display || !display->ActiveSelf()) return;
    PlayerSide* player = PlayerSide::Current();
    engine::SceneObject* ship = player ? player->PlayerObject() : nullptr;
    if (ship && GetTransform().Position().z < ship->GetTransform().Position().z) display->SetActive(false);
}

void RockController::OnTrigger(engine::SceneObject& other) {
    if (other.CompareTag(Tags::PlayerBomb)) {
        // HitBomb has already handed the rock to Destroy when its position is read here, so this
        // relies on the object staying usable until the callback ends. Enemy and boss bombs break
        // rocks through the same method without adding score.
        if (HitBomb(other))
            if (auto* score = ScoreSink::Current())
                score->AddScoreAt(GameConst::RockScore, GetTransform().Position());
    } else if (other.CompareTag(Tags::EnemyBomb) || other.CompareTag(Tags::BossBomb)) {
        HitBomb(other);
    } else if (other.CompareTag(Tags::ClearingBoundary)) {
        engine::Destroy(Owner());
    }
}

bool RockController::HitBomb(engine::SceneObject& collider) {
    const glm::vec3 bombPos = collider.GetTransform().Position();
    engine::Destroy(collider);
    engine::Transform* parent = GetTransform().Parent();
    ScoreManager* counter = scoreManager.Get();
    int left = 0;
    // left stays 0 when the counter is missing or already at 0, and the rock then breaks on this
    // hit.
    if (counter && counter->score > 0) left = counter->SubScore();
    if (left > 0) {
        GetScene().CreateCopy(hitEffect, parent).GetTransform().SetPosition(bombPos);
        if (auto* sound = sm.Get()) sound->PlaySeAt(GameScreenSound::Hit, bombPos.x);
        return false;
    }
    if (auto* sound = sm.Get()) sound->PlaySeAt(GameScreenSound::EnemyBomb, GetTransform().Position().x);
    // Effect and items go under the rock's parent, because the rock itself is destroyed a few
    // lines on.
    GetScene().CreateCopy(crashEffect, parent).GetTransform().SetPosition(GetTransform().Position());
    if (auto* items = ItemGenerator::Instance())
        items->Generate(GameData::RockItemCount, GetTransform(), parent);
    engine::Destroy(Owner());
    return true;
}

}  // namespace tovira
