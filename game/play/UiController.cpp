/*
 * Keeps the figures of the running play (score, bosses, super bombs, time, coins) and writes each
 * change into the screen's texts and objects. Coins have two tallies: the credited amount in
 * `GameData` and the save, and `shownCoin`, which follows as coins land. `AddCoin` goes through
 * `Fly`, `Landed` and `Credit`; `CreditBigCoin` credits first, and `FlyCredited` then takes the
 * same flight with a flag that stops a second credit. `OnStart` sets the counts back before a play
 * adds to them. While a watched play runs, the display counts as usual but the ranking and the
 * saved coins are left alone.
 */
#include "game/play/UiController.h"

#include "game/core/WatchedPlay.h"

#include <algorithm>

#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/Show.h"
#include "game/field/CoinItem.h"
#include "game/online/EventManager.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/TweenMove.h"

namespace tovira {

namespace {
// A label that is not set or no longer exists is skipped, so callers need no check of their own.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->text = value;
}
// Switches the whole object that carries the text, so whatever else sits on that object goes on
// and off with it.
void ShowText(const engine::Ref<engine::Text>& text, bool on) {
    if (auto* t = text.Get()) t->Owner().SetActive(on);
}
// Counts of a play stop at their top instead of wrapping.
int AddClamped(int value, int count, int top) {
    // The sum is taken in `long long` because two large ints could overflow before the clamp. The
    // lower end holds too: 5 with a count of -8 gives 0.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + count, 0, top));
}

}  // namespace

void UiController::OnCreate() {
    SingletonComponent::OnCreate();
    // The base step runs first; an instance that did not survive it must not be made the current
    // one.
    if (IsAlive()) BecomeCurrent(*this);
}

void UiController::OnStart() {
    // `DisplayPoint` converts into this parent's space. Without a parent the reference stays empty
    // and canvas points are used as they are.
    if (auto* parent = GetTransform().Parent())
        rectTransform = parent->Owner().GetComponent<engine::RectTransform>();
    if (auto* t = scoreText.Get()) scoreTween = t->Owner().GetComponent<TweenColor>();

    superBombLastCount = 0;
    ShowText(superBombCount, false);

    score = 0;
    SetText(scoreText, std::to_string(score));
    // Zeroes the coins of the play, not the saved total; the counter below starts level with them.
    GameData::SetCoin(0);
    shownCoin = 0;
    SetText(coinText, std::to_string(shownCoin));
    bossCount = 0;

    timer = 0.0f;
    lastTimer = 0;
    isTimerOn = true;
    // `lastTimer` already equals the whole seconds of `timer`, so `OnUpdate` writes nothing before
    // the first full second; the starting text has to come from here. The timer counts on while
    // its text is hidden.
    ShowTimer();
    ShowText(timerText, false);

    Show(superBombButton, GameData::SuperBombItemCount > 0);
    ShowSuperBombButtonCount();
}

void UiController::OnUpdate() {
    // A stopped timer keeps its value, so `RestartTimer` goes on from where it stood.
    if (!isTimerOn) return;
    timer += engine::Time::FrameTime();
    // The text is rebuilt just when the whole second changes: 3.98 plus a frame of 0.03 gives
    // 4.01, and 4 differs from the 3 last shown.
    if (static_cast<std::int32_t>(timer) != lastTimer) {
        lastTimer = static_cast<std::int32_t>(timer);
        ShowTimer();
    }
}

void UiController::ShowTimer() { SetText(timerText, "TIME " + std::to_string(lastTimer)); }

bool UiController::IsShowLoading() const {
    auto* l = loading.Get();
    // True when the object and its parents are active; with no loading object set the answer is
    // false.
    return l && l->ActiveInHierarchy();
}

void UiController::ShowStage(int num) {
    SetText(stageText, LocalizeManager::Format("stage", {std::to_string(num)}));
    Show(stage, true);
}

void UiController::AddSuperBombCount(int count) {
    superBombLastCount += count;
    SetText(superBombCount, std::to_string(superBombLastCount));
    ShowText(superBombCount, true);
}

void UiController::SubSuperBombCount() {
    superBombLastCount = superBombLastCount > 0 ? superBombLastCount - 1 : 0;
    SetText(superBombCount, std::to_string(superBombLastCount));
    ShowText(superBombCount, superBombLastCount > 0);
}

void UiController::AddScore(int count) {
    if (auto* tween = scoreTween.Get()) tween->Run(-1.0f, 0.0f, 0.0f);
    // The ranking gets the clamped total of the play, not the points just added.
    score = AddClamped(score, count, SaveData::ScoreMax);
    SetText(scoreText, std::to_string(score));
    // A watched play is somebody else's: it raises no best of the player's.
    isNewScore = !WatchedPlay::watching && RankingManager::UpdateScore(score);
    engine::Trace::Write("score", {{"score", score}});
}

void UiController::AddScoreAt(int count, const glm::vec3& where) {
    AddScore(count);
    // The points are already counted here; from this line on it is decoration, which may be left
    // out without touching the score.
    if (count <= 0 || SaveData::ReducedMotion() || !scorePopup.IsValid()) return;
    engine::SceneObject& popup = GetScene().CreateCopy(scorePopup, &GetTransform());
    if (auto* text = popup.GetComponent<engine::Text>()) text->text = "+" + std::to_string(count);
    const glm::vec2 at = DisplayPoint(where);
    popup.SetActive(true);
    if (auto* rise = popup.GetComponent<TweenMove>()) {
        // Both ends are in the space of this controller, the pop-up's parent. A break at (100, 40)
        // rises to (100, 130), as `PopupRise` is 90.
        rise->isLocal = true;
        rise->Run({at.x, at.y, 0.0f}, {at.x, at.y + PopupRise, 0.0f}, -1.0f, 0.0f);
    } else {
        popup.GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
    }
}

void UiController::AddBoss() {
    bossCount = AddClamped(bossCount, 1, SaveData::BossMax);
    if (!WatchedPlay::watching) RankingManager::UpdateBoss(bossCount);
}

void UiController::AddCoin(glm::vec3 position, int count, Coin type) {
    // The big coin ignores `position`. Passing a `glm::vec2` and a scale selects the other
    // overload, so this does not call itself.
    AddCoin(type == Coin::Small ? DisplayPoint(position) : glm::vec2(0.0f), count, type, 1.0f);
}

// Goes from world to screen, from screen to canvas, then through the inverse of the parent's
// matrix. If that matrix is a plain shift by (50, 20), the canvas point (150, 60) becomes (100,
// 40).
glm::vec2 UiController::DisplayPoint(glm::vec3 world) const {
    glm::vec2 screen{0.0f};
    if (auto* camera = worldCamera.Get())
        screen = glm::vec2(camera->WorldToScreenPoint(world, engine::Input::ScreenSize()));
    const glm::vec2 canvasPoint = engine::Canvas::ScreenToCanvas(screen);
    if (auto* rect = rectTransform.Get())
        return glm::vec2(glm::inverse(rect->CanvasMatrix()) * glm::vec4(canvasPoint, 0.0f, 1.0f));
    return canvasPoint;
}

void UiController::AddCoin(glm::vec2 uiPos, int count, Coin type, float scale) {
    Fly(uiPos, count, type, scale, false);
}

// Leaves the counter untouched: `FlyCredited` must follow with the same count, or the counter
// stays behind the coins credited.
void UiController::CreditBigCoin(int count) { Credit(count, Coin::Big); }

void UiController::FlyCredited(glm::vec2 uiPos, int count, float scale) {
    Fly(uiPos, count, Coin::Big, scale, true);
}

void UiController::Fly(glm::vec2 uiPos, int count, Coin type, float scale, bool credited) {
    const engine::Template& coinTemplate = type == Coin::Big ? bigCoin : enemyCoin;
    if (!coinTemplate.IsValid()) {
        engine::Log::Error(
            "UiController: no coin template set for this kind of coin; the coin is credited "
            "without its flight. Set enemyCoin and bigCoin on the play screen");
        Landed(count, type, credited);
        return;
    }
    engine::SceneObject& coin = GetScene().CreateCopy(coinTemplate, &GetTransform());
    // The token's label shows the coins it brings, and the big coin grows with the boss.
    if (auto* token = coin.GetComponent<CoinItem>()) token->SetCount(count, scale);
    auto* move = coin.GetComponent<TweenMove>();
    if (!move) {
        engine::Log::Warning("UiController: the coin template \"" + coinTemplate.Name() +
                             "\" has no TweenMove; the coin is credited without its flight");
        // The copy exists before its missing tween is noticed, so it has to be removed again here.
        engine::Destroy(coin);
        Landed(count, type, credited);
        return;
    }
    // The flight may outlast the controller, so the callback holds a reference and looks it up at
    // the landing in place of keeping `this`.
    engine::Ref<UiController> self(this);
    move->SetCompleteActionInt(
        [self, type, credited](int value) {
            if (UiController* ui = self.Get()) ui->Landed(value, type, credited);
        },
        count);
    coin.SetActive(true);
    glm::vec3 to{0.0f};
    if (auto* target = coinPos.Get()) to = target->GetTransform().Position();
    move->isLocal = false;
    move->Run({uiPos.x, uiPos.y, 0.0f}, to, -1.0f, 0.0f);
}

void UiController::Landed(int value, Coin type, bool credited) {
    // With 12 coins on both tallies, `CreditBigCoin(30)` brings the credited one to 42 at once;
    // the landing then raises the counter from 12 to 42 and must not credit again.
    if (!credited) Credit(value, type);
    shownCoin = AddClamped(shownCoin, value, SaveData::CoinMax);
    SetText(coinText, std::to_string(shownCoin));
}

int UiController::Credit(int value, Coin type) {
    // The play's own coins rise even in a watched play; the save is reached after the check below.
    GameData::SetCoin(AddClamped(GameData::Coin(), value, SaveData::CoinMax));
    if (WatchedPlay::watching) return SaveData::Coin();
    const int saved = SaveData::AddCoin(value);
    // The doubling comes after the wreck's write-through, and the title may be left with a
    // kill: a damaged journal must not take these coins away.
    if (type == Coin::Big) SaveData::Checkpoint();
    engine::Trace::Write("coin", {{"value", value}, {"savedCoin", saved}});
    return saved;
}

void UiController::OnSuperBombButton() {
    // Hidden before anything else, so the button cannot be pressed again during the pause. With 3
    // uses, a press leaves 2 and the button returns; with 1, none are left and no routine brings
    // it back.
    Show(superBombButton, false);
    AddSuperBombCount(GameConst::SuperBomb1ItemCount);
    GameData::SuperBombItemCount -= 1;
    if (GameData::SuperBombItemCount > 0) StartRoutine(SuperBombButtonRoutine());
    EventManager::Send(EventManager::EVENT_TRIGGER::use_item_attack);
}

engine::Routine UiController::SuperBombButtonRoutine() {
    // Written while the button is hidden, so it comes back with the new number.
    ShowSuperBombButtonCount();
    co_await engine::WaitSeconds(2.0);
    Show(superBombButton, true);
}

void UiController::ShowSuperBombButtonCount() {
    SetText(superBombButtonCount, std::to_string(GameData::SuperBombItemCount));
    Show(superBombXCount, GameData::SuperBombItemCount > 1);
}

void UiController::WarningOn() { Show(warning, true); }

void UiController::BossOn(bool onoff) { Show(boss, onoff); }

void UiController::GameOver() { Show(gameOver, true); }

void UiController::HiScore() {
    Show(gameOver, false);
    Show(hiScore, true);
}

}  // namespace tovira
