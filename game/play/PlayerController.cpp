/*
 * Drives the ship through a play as a machine of statuses: the stage message, sailing and sliding
 * between lanes, the wreck and its wait, and the return after a continue. In each unpaused update
 * `RunStatus` acts for the status and says through `isMove` whether protection, speed, advance and
 * fire go on. Contacts enter at `OnCollider`, which leaves the object in `hitObject` for the
 * methods that follow. `bossMode` runs beside the status and changes speed, damage, fire and
 * music; routines change either one after their waits.
 */
#include "game/play/PlayerController.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/core/Show.h"
#include "game/core/Tags.h"
#include "game/field/BombController.h"
#include "game/field/WorldManager.h"
#include "game/online/EventManager.h"
#include "game/play/BossBattleShow.h"
#include "game/play/PauseControl.h"
#include "game/play/PlayEnding.h"
#include "game/play/ShipController.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

namespace {
using Sound = GameScreenSound;
using Trigger = EventManager::EVENT_TRIGGER;

// Lane 0 is the middle, -1 lies to the left and 1 to the right.
constexpr float LaneX(int lane) { return static_cast<float>(lane) * GameConst::RouteXPitch; }

void SetPlayerHp(int hp) {
    GameData::SetPlayerHp(hp);
    engine::Trace::Write("hp", {{"hp", hp}});
}

// The status is the index, so the names must stand in the order of the enum's values.
const char* StatusName(PlayerController::Status s) {
    constexpr const char* names[] = {"Start", "Continue", "Running", "Left",
                                     "Right", "Crash",    "Wait",    "GameOver"};
    return names[static_cast<int>(s)];
}

bool HasTag(const engine::SceneObject& o) { return !o.Tag().empty() && o.Tag() != Tags::Untagged; }

// The manager outlives the screen; fetch it again if it was not there at start.
SoundManager* SoundOf(engine::Ref<SoundManager>& sm) {
    if (!sm) sm = SoundManager::Instance();
    return sm.Get();
}
}  // namespace

void PlayerController::OnStart() {
    instance = this;
    BecomeCurrent(*this);
    uiController = UiController::Instance();
    sm = SoundManager::Instance();
    playerObject = playerAdvance;
    status = Status::Start;
    // Kept as the upright pose: `Crash` tilts the ship starting from it and `ContinueRestore` puts
    // it back.
    if (auto* lr = playerLR.Get()) normalRotation = lr->GetTransform().LocalRotation();

    playerBombInterval = nextFireWaitCounter = GameData::PlayerBombInterval();
    playerSpeed = GameData::PlayerMaxSpeed;

    SetPlayerHp(GameData::PlayerHeartCount() + GameData::HeartItemCount);

    if (auto* ship = shipController.Get()) {
        // The callback holds a reference it can test, not a bare `this`, so a contact reported
        // when the controller is gone does nothing.
        engine::Ref<PlayerController> self(this);
        ship->Setup([self](engine::SceneObject& other) {
            if (PlayerController* pc = self.Get()) pc->OnCollider(other);
        });
        ship->ShowScore();
    } else {
        engine::Log::Error(
            "PlayerController: shipController is not set; the ship will neither show nor take contacts");
    }
    if (!playerAdvance || !playerLR || !ending)
        engine::Log::Error(
            "PlayerController: playerAdvance, playerLR and ending must be set on the play screen; without "
            "them the ship cannot move or its play cannot end");

    // The status stays `Start` while the message shows, so the ship does not advance or fire until
    // the routine sets `Running`.
    StartRoutine(ShowStageMessage(Status::Running, StageMusic::Start, 0.0f));
}

// Announces the stage and sets its world at once, then waits and only then moves to `next`. An
// empty `next` leaves the status alone, for a ship that is still sailing after a boss clear.
engine::Routine PlayerController::ShowStageMessage(std::optional<Status> next, StageMusic music,
                                                   float afterWait) {
    WorldManager* world = WorldManager::Instance();
    // Stage ids count from 0 and the shown number from 1; without a world the message says 1.
    const int n = (world ? world->StageId() : 0) + 1;
    if (UiController* ui = uiController.Get()) ui->ShowStage(n);
    EventManager::Send(Trigger::stage_start, "stage_id", n);
    if (world) world->SetWorld();
    engine::Trace::Write("stage", {{"stage", n}});

    co_await engine::WaitSeconds(3.0);

    if (next) ChangeStatus(*next);
    if (music == StageMusic::Start)
        if (SoundManager* s = SoundOf(sm)) s->PlayBgm(Sound::Bgm);
    if (afterWait > 0.0f) co_await engine::WaitSeconds(afterWait);
}

// A change that `IsStatusChange` refuses is logged and still made, so after the call the status is
// `to` in either case.
void PlayerController::ChangeStatus(Status to) {
    if (!IsStatusChange(status, to))
        engine::Log::Error(std::string("PlayerController: no change of status leads from ") +
                           StatusName(status) + " to " + StatusName(to));
    status = to;
}

void PlayerController::OnUpdate() {
    isMove = false;
    // Leaving before any counter is touched freezes the fire interval, the protection and the
    // wreck's countdown along with the ship.
    if (IsPause()) return;
    if (!playerLR || !playerAdvance) return;

    const float dt = engine::Time::FrameTime();
    RunStatus(dt);
    // Runs in every status, so a phase of sailing starts with a shot.
    nextFireWaitCounter -= dt;
    if (isMove) {
        UpdateInvulnerability(dt);
        UpdateSpeed(dt);
        AdvanceAndFire(dt);
    }
    // Follows the speed, not the status: the speed is full from `OnStart`, so the wake already
    // shows under the first stage message, and `Crash` puts it out by setting the speed to 0.
    if (auto* ship = shipController.Get()) ship->Wake(playerSpeed > 0.0f);
}

void PlayerController::RunStatus(float dt) {
    switch (status) {
        case Status::Continue:
            // Changes the status to `Running` within this call but leaves `isMove` false, so the
            // ship first advances in the next update.
            ContinueRestore();
            break;
        case Status::Left:
        case Status::Right:
            SlideToLane(dt);
            isMove = true;
            break;
        case Status::Running:
            isMove = true;
            break;
        case Status::Crash:
            CrashCountdown();
            break;
        case Status::Start:
        case Status::Wait:
        case Status::GameOver:
            break;
    }
}

// `playerXpos` already names the lane aimed at; this only brings the ship there. A step past the
// lane is cut back to it: with the lane at -1.0, the ship at -0.95 and a step of 0.1, x would be
// -1.05 and becomes -1.0, and the slide ends.
void PlayerController::SlideToLane(float dt) {
    engine::SceneObject* carrier = playerLR.Get();
    if (!carrier) return;
    engine::Transform& lr = carrier->GetTransform();
    glm::vec3 p = lr.LocalPosition();
    const float laneX = LaneX(playerXpos);
    const float step = GameConst::PlayerMoveSideSpeed * dt;
    const bool toLeft = status == Status::Left;
    if (toLeft)
        p.x -= step;
    else
        p.x += step;
    if (toLeft ? p.x <= laneX : p.x >= laneX) {
        p.x = laneX;
        ChangeStatus(Status::Running);
    }
    lr.SetLocalPosition(p);
}

// Negative `invincibleTime` counts down the blinking after a continue; positive, the barrier.
void PlayerController::UpdateInvulnerability(float dt) {
    if (invincibleTime < 0.0f) {
        invincibleTime += dt;
        // Reaching exactly 0 also ends the blinking; otherwise the effect could stay hidden.
        if (invincibleTime >= 0.0f) {
            // The rest must go, because the sign carries the meaning: -0.01 plus a frame of 0.016
            // would leave 0.006, which reads as a barrier. `Hit` also lets damage through only at
            // exactly 0.
            invincibleTime = 0.0f;
            Show(invincibleEffect, true);
        } else {
            invincibleBlinkTime += dt;
            if (invincibleBlinkTime >= GameConst::InvincibleBlinkSpeed) {
                if (auto* effect = invincibleEffect.Get()) effect->SetActive(!effect->ActiveSelf());
                invincibleBlinkTime = 0.0f;
            }
        }
    } else if (invincibleTime > 0.0f) {
        // Stopped at 0, since a value below it would start the blinking.
        invincibleTime = std::max(0.0f, invincibleTime - dt);
    }
    if (auto* ship = shipController.Get()) ship->ShowBarrierEffect(invincibleTime > 0.0f);
}

// Up to full speed on open water; in a boss battle down to its floor, after a clear to a stop.
void PlayerController::UpdateSpeed(float dt) {
    if (bossMode == BossMode::None) {
        playerSpeed = std::min(playerSpeed + Acceleration * dt, GameData::PlayerMaxSpeed);
        return;
    }
    playerSpeed -= Acceleration * dt;
    // The floor also lifts: a ship that comes back into the battle after a wreck has speed 0 and
    // is set straight to the floor, without building up to it.
    if (bossMode == BossMode::Battle && playerSpeed < GameData::BossBattlePlayerMaxSpeed)
        playerSpeed = GameData::BossBattlePlayerMaxSpeed;
    if (bossMode == BossMode::Clear && playerSpeed < 0.0f) playerSpeed = 0.0f;
}

// After a boss is cleared the ship holds its place (and its fire) until the next stage.
void PlayerController::AdvanceAndFire(float dt) {
    engine::SceneObject* carrier = playerAdvance.Get();
    // The speed still runs down in `UpdateSpeed` after a clear; it just no longer moves the ship.
    if (bossMode == BossMode::Clear || !carrier) return;
    engine::Transform& advance = carrier->GetTransform();
    glm::vec3 a = advance.LocalPosition();
    a.z += playerSpeed * dt;
    advance.SetLocalPosition(a);
    if (nextFireWaitCounter <= 0.0f) Fire();
}

void PlayerController::Fire() {
    UiController* ui = uiController.Get();
    // Read once, before the count is lowered below, so the last super bomb still gets its own shot
    // and interval.
    const bool isSuper = ui && ui->SuperBombLastCount() > 0;
    if (isSuper)
        if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::SuperCannon, ShipX());
    const engine::SceneObject* start = bombStartPos.Get();
    if (engine::SceneObject* shot =
            BombController::Launch(GetScene(), isSuper ? superBomb : bomb, GetTransform().Parent(),
                                   start ? start->GetTransform().Position() : GetTransform().Position(),
                                   GameData::BombSpeed, Boundaries::PlayerBombLimit, "PlayerController"))
        shot->SetName(bomb.Name());

    if (ui) ui->SubSuperBombCount();
    // Set, not added to, so time spent below 0 is not carried over: a counter at -2.5 after a
    // stage message gives one shot and then a full interval, not a burst.
    nextFireWaitCounter = isSuper ? GameConst::PlayerSuperBombInterval : playerBombInterval;
}

// With a `PlayInput` the action waits for its next tick and enters the play's record; without one
// it takes effect within this call.
void PlayerController::Ask(PlayInput::Action action) {
    if (PlayInput* in = input.Get())
        in->Push(action);
    else
        PlayInput::Apply(action, this, pause.Get());
}

void PlayerController::OnFlickLeft() {
    // Flicks during a slide are dropped, so the ship crosses one lane at a time. From lane 1 this
    // leads to 0, from 0 to -1, and at -1 it is refused; `OnFlickRight` mirrors it.
    if (status == Status::Running && playerXpos >= 0) {
        playerXpos -= 1;
        ChangeStatus(Status::Left);
    }
}

void PlayerController::OnFlickRight() {
    if (status == Status::Running && playerXpos <= 0) {
        playerXpos += 1;
        ChangeStatus(Status::Right);
    }
}

// ---- contacts

float PlayerController::ShipX() const {
    const engine::SceneObject* lr = playerLR.Get();
    return lr ? lr->GetTransform().Position().x : 0.0f;
}

void PlayerController::OnCollider(engine::SceneObject& other) {
    // Set first, because `Hit`, `Crash` and the item methods take the object from here and not as
    // an argument.
    hitObject = &other;
    if (!HasTag(other)) return;
    UiController* ui = uiController.Get();
    const std::string& tag = other.Tag();

    if (tag == Tags::Rock) {
        // `Hit` stands before `ui` in the test so that the damage is dealt without a UI too. The
        // score is for a ship that survives the contact, whether or not it was protected.
        if (!Hit(HitBy::Ramming, GameConst::RockDamage) && ui)
            ui->AddScoreAt(GameConst::RockScore, other.GetTransform().Position());
    } else if (tag == Tags::SmallEnemy || tag == Tags::MediumEnemy || tag == Tags::BigEnemy) {
        // One index picks the trace name, the damage and the score, so those tables must keep the
        // order of `Tags::EnemyShips`. Entry 3 of the damage table is the boss's.
        const std::size_t i = static_cast<std::size_t>(
            std::find(Tags::EnemyShips.begin(), Tags::EnemyShips.end(), tag) - Tags::EnemyShips.begin());
        engine::Trace::Write("enemy", {{"kind", PlayStats::EnemyKindName(i)}, {"what", "rammed"}});
        if (!Hit(HitBy::Ramming, GameConst::EnemyDamage[i]) && ui)
            ui->AddScoreAt(GameConst::EnemyScore[i], other.GetTransform().Position());
    } else if (tag == Tags::Boss) {
        Hit(HitBy::RammingTheBoss, GameConst::EnemyDamage[3]);
    } else if (tag == Tags::EnemyBomb || tag == Tags::BossBomb) {
        Hit(HitBy::Bomb, GameConst::BombDamage);
    } else if (tag == Tags::Coin) {
        GetItem1();
    } else if (tag == Tags::Heart) {
        GetItem2();
    } else if (tag == Tags::SuperBombPack) {
        GetItem3();
    }
}

// True means the ship is wrecked. With 3 hp, damage 1 leaves 2 and the rest of the method runs;
// with 1 hp it leaves 0 and `Crash` takes over, leaving the object in place. Ramming the boss goes
// through the barrier and the blinking, but after a clear nothing does damage. A contact without
// damage still plays its effects and destroys the object.
bool PlayerController::Hit(HitBy by, int damage) {
    if ((by == HitBy::RammingTheBoss || invincibleTime == 0.0f) && bossMode != BossMode::Clear) {
        engine::Log::Info("DAMAGE = " + std::to_string(damage) +
                          "PlayerHp = " + std::to_string(GameData::PlayerHp()));
        SetPlayerHp(GameData::PlayerHp() - damage);
        if (GameData::PlayerHp() <= 0) {
            Crash(by);
            return true;
        }
    }

    engine::SceneObject* other = hitObject.Get();
    if (by != HitBy::Bomb && other && enemyCrashEffect.IsValid()) {
        // Hung on the object's parent, not on the object, which is destroyed at the end of this
        // method.
        engine::SceneObject& effect = GetScene().CreateCopy(enemyCrashEffect, other->GetTransform().Parent());
        effect.GetTransform().SetPosition(other->GetTransform().Position());
    }
    ShipController* ship = shipController.Get();
    if (ship) ship->ShowScore();
    if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::EnemyBomb, ShipX());
    if (ship) {
        engine::Transform* parent = GetTransform().Parent();
        ship->HitEffect(parent ? &parent->Owner() : nullptr);
    }
    if (other) engine::Destroy(*other);
    return false;
}

void PlayerController::RemoveHitObject() {
    if (auto* other = hitObject.Get()) engine::Destroy(*other);
    hitObject = nullptr;
}

void PlayerController::GetItem1() {
    if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::Item1, ShipX());
    if (itemGetEffect.IsValid()) {
        engine::SceneObject* parent = itemGetEffectParents.Get();
        engine::SceneObject& effect =
            GetScene().CreateCopy(itemGetEffect, parent ? &parent->GetTransform() : nullptr);
        effect.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    engine::SceneObject* coin = hitObject.Get();
    // The coin's position is read here, before `RemoveHitObject` takes the coin away.
    if (UiController* ui = uiController.Get(); ui && coin)
        ui->AddCoin(coin->GetTransform().Position(), 1, UiController::Coin::Small);
    RemoveHitObject();
}

void PlayerController::GetItem2() {
    if (auto* ship = shipController.Get()) ship->GetHp();
    if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::GetItem, ShipX());
    RemoveHitObject();
}

void PlayerController::GetItem3() {
    if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::GetItem, ShipX());
    if (UiController* ui = uiController.Get()) ui->AddSuperBombCount(GameConst::SuperBombCount);
    RemoveHitObject();
}

void PlayerController::GetItem5() {
    if (SoundManager* s = SoundOf(sm)) s->PlaySe(Sound::Item4, 1.0f);
    invincibleTime = GameData::BarrierTime;
    RemoveHitObject();
}

void PlayerController::Crash(HitBy by) {
    const bool byBoss = by == HitBy::RammingTheBoss;
    if (byBoss) {
        // Ramming the boss ends the battle, so a continue returns to open water and its music. A
        // wreck by a bomb leaves the mode at `Battle`, and a continue goes on with the fight.
        bossMode = BossMode::None;
        if (UiController* ui = uiController.Get()) ui->BossOn(false);
        isBossCrash = true;
    }

    if (GameData::PlayerHp() != 0) SetPlayerHp(0);  // a fatal hit has written its 0 already
    if (SoundManager* s = SoundOf(sm)) s->PlaySeAt(Sound::Crash, ShipX());
    playerSpeed = 0.0f;
    if (auto* ship = shipController.Get()) ship->Crash();

    engine::SceneObject* other = hitObject.Get();
    if (other)
        for (engine::TriggerVolume* volume : other->GetComponents<engine::TriggerVolume>())
            volume->SetEnabled(false);
    // Written before `AllBombDestroy`, which forgets `hitObject` if it is a bomb.
    engine::Trace::Write("wreck", {{"by", other ? other->Tag() : std::string()}, {"boss", byBoss}});
    // A wreck while the boss fights (its bombs or its hull) ends the battle on this side.
    if (byBoss || bossMode == BossMode::Battle) engine::Trace::Write("boss", {{"what", "wreck"}});

    if (auto* lr = playerLR.Get()) {
        engine::Transform& t = lr->GetTransform();
        t.SetLocalRotation(normalRotation);
        t.Rotate({-30.0f, 0.0f, 0.0f});
        glm::vec3 p = t.LocalPosition();
        p.y = -0.13f;
        t.SetLocalPosition(p);
    }

    crashCounter = CrashWait;
    AllBombDestroy();
    ChangeStatus(Status::Crash);
    if (auto* ship = shipController.Get()) ship->Wake(false);
}

// Bombs of all three kinds go. If `hitObject` is an enemy's or the boss's bomb it is dropped
// first, since the loop destroys it and a later `RemoveHitObject` must not do so again.
void PlayerController::AllBombDestroy() {
    if (auto* other = hitObject.Get();
        other && (other->CompareTag(Tags::EnemyBomb) || other->CompareTag(Tags::BossBomb)))
        hitObject = nullptr;
    engine::Scene& scene = GetScene();
    for (const char* tag : {Tags::BossBomb, Tags::EnemyBomb, Tags::PlayerBomb})
        for (engine::SceneObject* b : scene.FindAllWithTag(tag)) engine::Destroy(*b);
}

// ---- after the wreck

void PlayerController::CrashCountdown() {
    // This and the next two calls are repeated in each update of the countdown, so they must bear
    // being called when already stopped.
    if (SoundManager* s = SoundOf(sm)) s->StopBgm();
    if (WorldManager* world = WorldManager::Instance()) world->Pause();
    if (UiController* ui = uiController.Get()) ui->StopTimer();
    crashCounter -= engine::Time::FrameTime();
    if (crashCounter > 0.0f) return;

    if (auto* ship = shipController.Get()) ship->CrashOff();
    // Leaves `Crash` before the listeners and the ending run, so the steps after the countdown
    // happen once per wreck and whatever they start finds the ship in `Wait`.
    ChangeStatus(Status::Wait);
    // The play's coins and best are in; a damaged store journal must not take them away.
    SaveData::Checkpoint();
    onWreckWait.Invoke();
    if (PlayEnding* e = ending.Get()) e->AfterWreck();
}

void PlayerController::GrantContinue() {
    if (!isBossCrash) {
        ChangeStatus(Status::Continue);
        return;
    }
    // The rammed boss goes, and the next stage is announced and its world set before the
    // ship comes back.
    isBossCrash = false;
    RemoveHitObject();
    // The status stays `Wait` under the message; only its end leads to `Continue` and so to
    // `ContinueRestore`.
    StartRoutine(ShowStageMessage(Status::Continue, StageMusic::Unchanged, 0.0f));
}

void PlayerController::Retire() {
    ChangeStatus(Status::Wait);
    if (SoundManager* s = SoundOf(sm)) s->StopBgm();
    AllBombDestroy();
}

bool PlayerController::IsPause() const {
    const PauseControl* p = pause.Get();
    return p && p->IsPause();
}

void PlayerController::ContinueRestore() {
    SetPlayerHp(GameData::PlayerHeartCount() + GameData::HeartItemCount);
    ShipController* ship = shipController.Get();
    if (ship) ship->ShowScore();
    // The mode kept through the wreck picks the music, including a boss met while the ship lay
    // wrecked.
    if (SoundManager* s = SoundOf(sm)) s->PlayBgm(bossMode != BossMode::None ? Sound::Boss : Sound::Bgm);
    if (WorldManager* world = WorldManager::Instance()) world->Resume();
    if (UiController* ui = uiController.Get()) ui->RestartTimer();

    // Upright and afloat again, in its lane.
    if (auto* lr = playerLR.Get()) {
        engine::Transform& t = lr->GetTransform();
        t.SetLocalRotation(normalRotation);
        glm::vec3 p = t.LocalPosition();
        // A ship wrecked in the middle of a slide comes back in the lane it was heading for, as
        // `playerXpos` changed when the slide began.
        p.x = LaneX(playerXpos);
        p.y = 0.0f;
        t.SetLocalPosition(p);
    }
    if (ship) {
        ship->SmokeOff();
        ship->Wake(true);
    }
    // Takes away the rock or ship that caused the wreck, so the ship does not return into it. A
    // rammed boss has already been removed by `GrantContinue`.
    RemoveHitObject();
    // The counter ran on below 0 during the wreck; without this the ship would fire as soon as it
    // sails.
    nextFireWaitCounter = playerBombInterval;
    ChangeStatus(Status::Running);
    // Negative, so the ship blinks, and `Hit` lets only ramming the boss do damage until the time
    // has run up to 0.
    invincibleTime = -GameData::InvincibleTime;
}

// ---- the boss battle

void PlayerController::BossBattleStart(float bossPosZ) {
    // Set even when the ship is wrecked, so that its continue takes the battle's music and speed.
    bossMode = BossMode::Battle;
    bossPos = bossPosZ;
    ++PlayStats::bossesMet;
    engine::Trace::Write("boss", {{"what", "start"}, {"z", bossPosZ}});
    // A wrecked ship hears of the boss only through the boss music of its continue.
    if (status == Status::Continue || status == Status::Wait) return;
    if (BossBattleShow* show = bossShow.Get()) show->Warn();
}

void PlayerController::SetBossClear(glm::vec3 wreckPos) {
    // Set before anything else: from here on `Hit` does no damage and the ship stops advancing and
    // firing while the reward and the next stage's message run.
    bossMode = BossMode::Clear;
    engine::Trace::Write("boss", {{"what", "clear"}});
    BossBattleShow* show = bossShow.Get();
    if (show) show->Cleared();
    AllBombDestroy();
    if (WorldManager* world = WorldManager::Instance()) world->Pause();
    StartRoutine(BossClearAction(wreckPos));
}

// The steps run one after another: the reward is shown to its end, then the next stage is
// announced and its world set, and the music changes when that message is over.
engine::Routine PlayerController::BossClearAction(glm::vec3 wreckPos) {
    if (BossBattleShow* show = bossShow.Get()) co_await show->Reward(wreckPos);
    co_await ShowStageMessage(std::nullopt, StageMusic::Unchanged, 0.0f);

    if (SoundManager* s = SoundOf(sm)) s->PlayBgm(Sound::Bgm);
    // Last, because this releases the ship: it picks up speed, advances and fires again from the
    // next update in which it sails.
    bossMode = BossMode::None;
}

}  // namespace tovira
