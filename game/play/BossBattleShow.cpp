/*
 * Stages a boss's arrival and defeat through sound, UI and recorded events. The sound and UI
 * managers are looked up at the moment of use, and their part is skipped when there is none.
 * `Cleared` must come before `Reward`: it credits the coins at once and leaves the amount in
 * `creditedCoins`, which `Reward` later takes for the big coin's flight.
 */
#include "game/play/BossBattleShow.h"

#include <utility>

#include "engine/scene/Scene.h"
#include "game/core/GameConst.h"
#include "game/field/WorldManager.h"
#include "game/online/EventManager.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

namespace {
using Sound = GameScreenSound;
using Trigger = EventManager::EVENT_TRIGGER;

void PlaySe(Sound se) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySe(se, 1.0f);
}
// 0 means no world; `Cleared` turns it into stage 1 for the table lookup but still sends 0 with
// the event.
int StageId() {
    WorldManager* world = WorldManager::Instance();
    return world ? world->StageId() : 0;
}
}  // namespace

void BossBattleShow::Warn() {
    if (SoundManager* s = SoundManager::Instance()) {
        s->StopBgm();
        s->PlayBgm(Sound::Boss);
        s->PlaySe(Sound::Warning, 1.0f);
    }
    if (UiController* ui = UiController::Instance()) {
        ui->WarningOn();
        ui->BossOn(true);
    }
    EventManager::Send(Trigger::start_boss, "stage_id", StageId());
}

void BossBattleShow::Cleared() {
    UiController* ui = UiController::Instance();
    if (ui) ui->BossOn(false);
    // The boss's coins are credited as it is cleared, before its event is recorded: its coin
    // lands eight seconds later, and a kill meanwhile must not lose them.
    const std::size_t bossId = static_cast<std::size_t>(GameConst::BossId(StageId() ? StageId() : 1));
    creditedCoins = GameConst::BossCoinCount[bossId];
    if (ui) ui->CreditBigCoin(creditedCoins);
    EventManager::Send(Trigger::clear_boss, "stage_id", StageId());
    if (ui) ui->AddBoss();
}

engine::Routine BossBattleShow::Reward(glm::vec3 wreckPos) {
    if (auto* foam = foamEffect.Get()) {
        engine::Transform& t = foam->GetTransform();
        const glm::vec3 p = t.Position();
        // Only x and z follow the wreck; the foam keeps its own height.
        t.SetPosition({wreckPos.x, p.y, wreckPos.z});
        foam->SetActive(true);
    }
    co_await engine::WaitSeconds(4.0);

    PlaySe(Sound::BossClear);
    WorldManager* world = WorldManager::Instance();
    const int stageId = world ? world->StageId() : 1;
    // Fixed here, after the first wait, so the treasure's scale and the score belong to the same
    // boss even if the stage changes during the later waits.
    const std::size_t bossId = static_cast<std::size_t>(GameConst::BossId(stageId));
    const float scale = GameConst::BossItemScale[bossId];
    engine::Ref<engine::SceneObject> treasure;
    if (bigTreasure.IsValid()) {
        engine::SceneObject& copy = GetScene().CreateCopy(bigTreasure, GetTransform().Parent());
        copy.GetTransform().SetPosition(wreckPos);
        copy.GetTransform().SetLocalScale(glm::vec3(scale));
        treasure = copy;
    }
    co_await engine::WaitSeconds(4.0);

    if (auto* t = treasure.Get()) engine::Destroy(*t);
    // Eight seconds in. Taking the amount leaves 0 behind, so another `Reward` without a new
    // `Cleared` would fly 0 coins.
    if (UiController* ui = UiController::Instance())
        ui->FlyCredited(glm::vec2(wreckPos.x, wreckPos.y), std::exchange(creditedCoins, 0), scale);
    co_await engine::WaitSeconds(2.0);

    if (UiController* ui = UiController::Instance()) ui->AddScore(GameConst::BossScore[bossId]);
    PlaySe(Sound::Item4);
    co_await engine::WaitSeconds(2.0);
}

}  // namespace tovira
