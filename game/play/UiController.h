#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/ScoreSink.h"
#include "game/core/SingletonComponent.h"
#include "game/presentation/TweenColor.h"

namespace tovira {

/// The display layer of the play screen: the stage banner, score, coins, bosses sunk, the
/// super-bomb counter and button, the boss warning and indicator, game-over and high-score
/// displays and the play timer. Every rise of the score and of the boss count goes to the
/// ranking service, which saves new records at once; coins fly to the coin counter and are
/// credited (and saved) as each one lands.
class UiController : public SingletonComponent<UiController>, public ScoreSink {
public:
    // Scene references, set on the play screen.
    engine::Ref<engine::SceneObject> stage;
    engine::Ref<engine::Text> stageText;
    engine::Ref<engine::Text> superBombCount;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> coinText;
    /// Where the flying coins land.
    engine::Ref<engine::SceneObject> coinPos;
    /// The small and the big flying coin: each carries a `TweenMove`, and may carry a text
    /// label of the coins it brings.
    engine::Template enemyCoin;
    engine::Template bigCoin;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::SceneObject> superBombButton;
    engine::Ref<engine::Text> superBombButtonCount;
    /// Shown when more than one use of the button is left.
    engine::Ref<engine::SceneObject> superBombXCount;
    engine::Ref<engine::SceneObject> boss;
    engine::Ref<engine::SceneObject> warning;
    engine::Ref<engine::SceneObject> gameOver;
    engine::Ref<engine::SceneObject> hiScore;
    engine::Ref<engine::SceneObject> loading;
    engine::Ref<engine::Camera> worldCamera;
    /// The points of something broken, rising where it broke: a text with a `TweenMove` (its
    /// rise, from the break) that fades and destroys itself. None under reduced motion.
    engine::Template scorePopup;
    /// How far a pop-up rises, in display units.
    static constexpr float PopupRise = 90.0f;

    int Score() const { return score; }
    int Boss() const { return bossCount; }
    /// The play's score has beaten the saved high score.
    bool IsNewScore() const { return isNewScore; }
    /// Super bombs left to fire; a shot is a super bomb while this is above 0.
    int SuperBombLastCount() const { return superBombLastCount; }
    bool IsShowLoading() const;
    float Timer() const { return timer; }

    /// "STAGE" and `num`, no space between.
    void ShowStage(int num);
    void AddSuperBombCount(int count);
    /// One fewer, never below 0; the text shows only while some are left.
    void SubSuperBombCount();

    void AddScore(int count) override;
    void AddScoreAt(int count, const glm::vec3& where) override;
    void AddBoss();
    /// The small coin of a pick-up, or the big coin of a boss.
    enum class Coin { Small, Big };
    /// A coin flies from `position` (world) to the coin counter and credits `count` when it
    /// lands; the big coin starts at the display's centre.
    void AddCoin(glm::vec3 position, int count, Coin type);
    /// The same from a point of the display, the coin scaled by `scale`.
    void AddCoin(glm::vec2 uiPos, int count, Coin type, float scale);
    /// Credits `count` coins now, before anything is shown of them: a boss's coins at its
    /// clear, the doubling as the video's reward is decided, written through to the save's
    /// main file, so that a kill while their coin flies keeps them. `FlyCredited` shows them.
    void CreditBigCoin(int count);
    /// A big coin flies from `uiPos` and adds `count` coins that `CreditBigCoin` already
    /// credited to the counter when it lands.
    void FlyCredited(glm::vec2 uiPos, int count, float scale);

    /// Bound to the super-bomb button.
    void OnSuperBombButton();

    void WarningOn();
    void BossOn(bool onoff);
    void GameOver();
    void HiScore();

    void StopTimer() { isTimerOn = false; }
    void RestartTimer() { isTimerOn = true; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    /// The coin's flight, and what its landing does.
    void Fly(glm::vec2 uiPos, int count, Coin type, float scale, bool credited);
    /// A coin has landed: credited now unless `credited`, and shown.
    void Landed(int value, Coin type, bool credited);
    /// The credit itself; returns the coins stored.
    int Credit(int value, Coin type);
    engine::Routine SuperBombButtonRoutine();
    void ShowSuperBombButtonCount();
    void ShowTimer();
    /// A world position as a point of this display.
    glm::vec2 DisplayPoint(glm::vec3 world) const;

    int score = 0;
    /// The coins on the counter: those credited once their coin has landed.
    int shownCoin = 0;
    int bossCount = 0;
    bool isNewScore = false;
    int superBombLastCount = 0;
    float timer = 0.0f;
    std::int32_t lastTimer = -1;
    bool isTimerOn = false;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<TweenColor> scoreTween;
};

}  // namespace tovira
