#pragma once

#include <array>
#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include <glm/gtc/quaternion.hpp>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/core/PlayerSide.h"
#include "game/play/PlayInput.h"

namespace tovira {

class BossBattleShow;
class PauseControl;
class PlayEnding;
class ShipController;
class SoundManager;
class UiController;
struct PlayerControllerTestAccess;

/// Runs one play from the player's side: the status machine, the ship's advance and lane
/// changes, firing, the blinking while invulnerable, the stage messages, and what contacts do
/// to the ship. Lives on the play screen and is reached through `Instance()`.
///
/// The ship rides on two carriers: `playerAdvance` moves along z, its child `playerLR` along x
/// between the lanes and carries the ship model. Bombs are created under this component's
/// parent object.
///
/// A frame runs the current status's step (the lane slide while `Left` or `Right`, the
/// countdown after a wreck, the restore of a continue); then, while the ship sails, the
/// invulnerability, the speed, and the advance with its fire.
///
/// After a wreck's display it hands the play to its `PlayEnding`, which may grant a continue;
/// while its `PauseControl` holds the pause, the ship does nothing.
class PlayerController : public engine::Component, public PlayerSide {
public:
    enum class Status : int {
        Start = 0,     // before the first stage message ends
        Continue = 1,  // a continue was granted; the next frame restores the ship
        Running = 2,
        Left = 3,   // sliding to the lane on the left
        Right = 4,  // sliding to the lane on the right
        Crash = 5,  // wrecked, for `CrashWait` seconds
        Wait = 6,   // waiting for the continue decision, the game over or the end of the play
        GameOver = 7,
    };

    /// One change of status; `from` empty: from any status.
    struct StatusChange {
        std::optional<Status> from;
        Status to;
        const char* when;
    };
    /// Every change of status there is. A continue and the game over are decided outside this
    /// class; any change not listed here is a fault, and is logged.
    static constexpr auto StatusChanges = std::to_array<StatusChange>({
        {Status::Start, Status::Running, "the first stage message ends"},
        {Status::Running, Status::Left, "a flick left, unless in the left lane"},
        {Status::Running, Status::Right, "a flick right, unless in the right lane"},
        {Status::Left, Status::Running, "the ship reaches its lane"},
        {Status::Right, Status::Running, "the ship reaches its lane"},
        {std::nullopt, Status::Crash, "a hit takes the last hit point"},
        {Status::Crash, Status::Wait, "`CrashWait` seconds later; `onWreckWait` is raised"},
        {Status::Wait, Status::Continue,
         "a continue is granted (after a stage message when the boss wrecked the ship)"},
        {Status::Continue, Status::Running, "the next frame restores the ship"},
        {Status::Wait, Status::GameOver, "the play is over"},
        {std::nullopt, Status::Wait, "the player leaves for the title from the pause dialog"},
    });
    static constexpr bool IsStatusChange(Status from, Status to) {
        for (const StatusChange& c : StatusChanges)
            if (c.to == to && (!c.from || *c.from == from)) return true;
        return false;
    }

    static constexpr float Acceleration = 0.5f;
    static constexpr float CrashWait = 1.0f;

    // Scene references, set on the play screen.
    engine::Ref<engine::SceneObject> playerAdvance;
    engine::Ref<engine::SceneObject> playerLR;
    engine::Ref<ShipController> shipController;
    engine::Ref<engine::SceneObject> bombStartPos;
    /// The ordinary bomb and the super bomb; each carries a `BombController`, a `PhysicsBody`
    /// and the tag "PlayerBomb".
    engine::Template bomb;
    engine::Template superBomb;
    engine::Ref<engine::SceneObject> invincibleEffect;
    engine::Ref<PlayEnding> ending;
    engine::Ref<PauseControl> pause;
    /// Where the player's actions are taken (see `Ask`).
    engine::Ref<PlayInput> input;
    /// Wreck effect of a rammed object, made where that object was.
    engine::Template enemyCrashEffect;
    /// Coin pick-up effect, made under `itemGetEffectParents` (a display object).
    engine::Template itemGetEffect;
    engine::Ref<engine::SceneObject> itemGetEffectParents;
    engine::Ref<BossBattleShow> bossShow;

    /// The target lane: −1 left, 0 centre, 1 right. The scene may start the ship elsewhere.
    int playerXpos = 0;

    /// Raised when the status turns to `Wait` after a wreck (the crash display has ended).
    engine::Event<> onWreckWait;

    /// The controller of the current play, or null.
    static PlayerController* Instance() { return instance.Get(); }

    Status GetStatus() const { return status; }
    BossMode GetBossMode() const override { return bossMode; }
    float BossPos() const override { return bossPos; }
    /// The ship sails this frame (status `Running`, `Left` or `Right`); enemies move only then.
    bool IsMove() const override { return isMove; }
    /// The advancing carrier (`playerAdvance`).
    engine::SceneObject* PlayerObject() const override { return playerObject.Get(); }

    float PlayerSpeed() const { return playerSpeed; }
    /// 0 vulnerable; −t: t seconds of blinking left; +t: t seconds of barrier left.
    float InvincibleTime() const { return invincibleTime; }
    float CrashCounter() const { return crashCounter; }
    float NextFireWaitCounter() const { return nextFireWaitCounter; }
    bool IsPause() const;
    bool IsBossCrash() const { return isBossCrash; }
    /// The object of the last contact, while it exists.
    engine::SceneObject* HitObject() const { return hitObject.Get(); }

    /// Bound to the flick detector's `Left` and `Right`.
    void OnFlickLeft();
    void OnFlickRight();

    /// Called by the boss when it starts, with its z. A wrecked ship only takes note of it.
    void BossBattleStart(float bossPosZ) override;
    /// Called by the boss when its hit points are gone, with its world position: the ship
    /// stops, and 15 seconds of treasure, coins and score lead into the next stage.
    void SetBossClear(glm::vec3 wreckPos) override;

    /// The ending granted a continue: the next frame restores the ship, after a stage message
    /// when the boss wrecked it.
    void GrantContinue();
    /// The player leaves for the title from the pause dialog: the ship stops where it is.
    void Retire();

    /// Asks for one of the player's actions: taken at the play's next tick, or at once on a
    /// play screen without a `PlayInput`.
    void Ask(PlayInput::Action action);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    friend struct PlayerControllerTestAccess;

    /// Whether the stage message starts the stage's music when it ends.
    enum class StageMusic { Unchanged, Start };
    /// What hit the ship: a bomb shows no wreck of its own; rammed objects do, and the boss's
    /// ram strikes even through the invulnerability.
    enum class HitBy { Bomb, Ramming, RammingTheBoss };

    /// Shows the stage's message for 3 seconds, then turns to `next` (if any).
    engine::Routine ShowStageMessage(std::optional<Status> next, StageMusic music, float afterWait);
    engine::Routine BossClearAction(glm::vec3 wreckPos);
    void ChangeStatus(Status to);

    // The steps of a frame, in order.
    /// What the current status does; the sailing ones set `isMove`.
    void RunStatus(float dt);
    void SlideToLane(float dt);
    void UpdateInvulnerability(float dt);
    void UpdateSpeed(float dt);
    void AdvanceAndFire(float dt);

    void Fire();
    void CrashCountdown();
    void ContinueRestore();

    void OnCollider(engine::SceneObject& other);
    /// The ship's world x across the lanes, where its sounds come from.
    float ShipX() const;
    /// True when the hit wrecked the ship.
    bool Hit(HitBy by, int damage);
    /// The object of the last contact goes (a pick-up taken, a wreck cleared away).
    void RemoveHitObject();
    void GetItem1();
    void GetItem2();
    void GetItem3();
    /// The barrier pick-up; no contact tag leads here yet.
    void GetItem5();
    void Crash(HitBy by);
    void AllBombDestroy();

    static inline engine::Ref<PlayerController> instance;

    Status status = Status::Start;
    float playerSpeed = 0.0f;
    float crashCounter = 0.0f;
    glm::quat normalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<SoundManager> sm;
    engine::Ref<UiController> uiController;
    float nextFireWaitCounter = 0.0f;
    float playerBombInterval = 0.0f;
    float invincibleTime = 0.0f;
    float invincibleBlinkTime = 0.0f;
    BossMode bossMode = BossMode::None;
    float bossPos = 0.0f;
    bool isBossCrash = false;
    engine::Ref<engine::SceneObject> hitObject;
    bool isMove = false;
    engine::Ref<engine::SceneObject> playerObject;
};

}  // namespace tovira
