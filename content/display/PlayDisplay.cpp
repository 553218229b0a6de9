/*
 * Builds the overlay seen during play as one tree of scene objects under its own canvas. `Build`
 * puts a `UiController` on the display first; the helpers then make one part each and store what
 * has to be reached later in the controller or in the returned `Result`. Parts that appear at
 * certain moments are made whole here and then switched off, so showing one needs no building. The
 * order of the helper calls is also the drawing order, and the wallet has to come before the coin
 * landing, which needs its icon.
 */
#include "content/display/PlayDisplay.h"

#include "content/display/CoinTemplates.h"
#include "content/display/HudSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/kit/UiKit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FitToText.h"
#include "game/play/BossHealthBar.h"
#include "game/play/HitFeedback.h"
#include "game/presentation/ColorAnimation.h"
#include "game/presentation/LocalizeText.h"
#include "game/presentation/TweenAlpha.h"
#include "game/presentation/TweenColor.h"
#include "game/presentation/TweenMove.h"
#include "game/presentation/TweenScale.h"
#include "game/screens/AutoDisable.h"
#include "game/screens/FollowCanvasPoint.h"
#include "game/screens/LoadingRoll.h"

namespace tovira::content {

using engine::Color;
using engine::Ease;
using engine::Rgb;
using engine::Text;
using glm::vec2;

namespace {

// Anchors are fractions of the parent, x to the right and y upwards, so an offset from a top
// anchor needs a negative y to go down: {-36, -40} from TopRight is 36 in and 40 down.
constexpr vec2 TopLeft{0, 1}, TopCentre{0.5f, 1}, TopRight{1, 1}, Centre{0.5f, 0.5f}, BottomRight{1, 0};
const Color PanelColour{0.04f, 0.08f, 0.2f, 0.45f};
const Color Gold = Rgb(255, 214, 64);

// Pops in when shown.
void Pop(engine::SceneObject& o, Ease::Type ease = Ease::Type::EaseOutBack, float time = 0.35f) {
    // The start scale is set outright, so the object appears at 0.3 of its size and grows to 1,
    // whatever scale it had before the tween.
    auto& t = o.AddComponent<TweenScale>();
    t.playOnAwake = true;
    t.useStartScale = true;
    t.startScale = 0.3f;
    t.scale = 1.0f;
    t.time = time;
    t.easeType = ease;
}

// Swings the scale to `to` and back without end. It sets no start scale, unlike `Pop`, and
// children swing along with the object it is put on.
void Pulse(engine::SceneObject& o, float to, float time) {
    auto& t = o.AddComponent<TweenScale>();
    t.playOnAwake = true;
    t.scale = to;
    t.time = time;
    t.isLoop = true;
    t.loopPingPong = true;
    t.easeType = Ease::Type::EaseInOutSine;
}

// A square-cornered strip centred on its parent. At 1600 it is wider than the 1080 parents it is
// used in, so it reaches (1600 - 1080) / 2 = 260 past each side. As a child it takes part in the
// parent's pop-in and is hidden with it.
engine::SceneObject& Band(engine::SceneObject& parent, const char* name, float y, float height,
                          Color colour) {
    engine::SceneObject& band = UiKit::Rect(parent, name, Centre, {0, y}, {1600, height});
    UiKit::AddPanel(band, colour, 0.0f, engine::Image::Shape::Rectangle);
    return band;
}

// Coins and super bombs, top left; returns the coin icon, where coins land.
engine::SceneObject& AddWallet(engine::SceneObject& display, UiController& ui, PlayDisplay::Result& out) {
    // The pivot {0, 1} makes the offset the gap between the two top-left corners; the coin panel
    // and the bomb row below hang from the wallet in the same way.
    engine::SceneObject& wallet = UiKit::Rect(display, "Wallet", TopLeft, {36, -40}, {330, 210}, {0, 1});
    engine::SceneObject& coinPanel = UiKit::Rect(wallet, "CoinPanel", TopLeft, {0, 0}, {330, 104}, {0, 1});
    UiKit::AddPanel(coinPanel, PanelColour, 52.0f);
    engine::SceneObject& coinIcon = UiKit::Rect(coinPanel, "CoinIcon", {0, 0.5f}, {56, 0}, {92, 92});
    UiKit::AddImage(coinIcon, HudSprites::Coin());
    out.coinIcon = &coinIcon;
    engine::SceneObject& coinText =
        UiKit::Rect(coinPanel, "CoinText", {0, 0.5f}, {118, 2}, {200, 90}, {0, 0.5f});
    ui.coinText = &UiKit::AddText(coinText, "0", 66, Gold, Text::Alignment::MiddleLeft);

    // The row starts at 112, 8 below the 104-high coin panel, and at x 118 like the coin text, so
    // the two numbers line up. The icon is a child of the number, to its left, so switching this
    // one object off or on takes both along.
    engine::SceneObject& bombCount =
        UiKit::Rect(wallet, "SuperBombCount", TopLeft, {118, -112}, {200, 86}, {0, 1});
    ui.superBombCount = &UiKit::AddText(bombCount, "0", 58, Rgb(255, 160, 60), Text::Alignment::MiddleLeft);
    engine::SceneObject& bombIcon = UiKit::Rect(bombCount, "Icon", {0, 0.5f}, {-60, 0}, {84, 84});
    UiKit::AddImage(bombIcon, HudSprites::SuperBomb());
    Pulse(bombIcon, 1.12f, 0.3f);
    bombCount.SetActive(false);
    return coinIcon;
}

// Score, top centre; it flashes gold at every point.
void AddScore(engine::SceneObject& display, UiController& ui) {
    engine::SceneObject& scorePanel =
        UiKit::Rect(display, "Score", TopCentre, {0, -36}, {380, 170}, {0.5f, 1});
    engine::SceneObject& scoreLabel =
        UiKit::Rect(scorePanel, "Label", TopCentre, {0, -4}, {380, 50}, {0.5f, 1});
    UiKit::AddText(scoreLabel, "SCORE", 40, Rgb(255, 235, 150));
    // The key decides the word shown; the literal given to the text above is the English wording.
    scoreLabel.AddComponent<LocalizeText>("score");
    engine::SceneObject& scoreText =
        UiKit::Rect(scorePanel, "ScoreText", TopCentre, {0, -52}, {380, 110}, {0.5f, 1});
    ui.scoreText = &UiKit::AddText(scoreText, "0", 96, engine::colors::White);
    // The flash ends on White, the colour the text is made with, so a finished flash leaves the
    // score as it was. Keep the two equal. `playOnAwake` is not set here, as it is in the pop-ins:
    // the flash is started for each point.
    auto& flash = scoreText.AddComponent<TweenColor>();
    flash.from = Rgb(255, 200, 40);
    flash.to = engine::colors::White;
    flash.time = 0.4f;
    flash.easeType = Ease::Type::EaseOutQuad;
}

// Pause, top right.
void AddPauseButton(engine::SceneObject& display, PlayDisplay::Result& out) {
    engine::SceneObject& pause =
        UiKit::Rect(display, "PauseButton", TopRight, {-36, -40}, {124, 124}, {1, 1});
    // A radius of 62 is half the 124 side. The same image is both the raycast target and the
    // button's graphic, so the disc that is pressed is the disc that reacts.
    auto& pauseImage = UiKit::AddPanel(pause, PanelColour, 62.0f, engine::Image::Shape::Circle);
    pauseImage.raycastTarget = true;
    out.pauseButton = &pause.AddComponent<engine::Button>();
    out.pauseButton->targetGraphic = &pauseImage;
    out.pauseButton->navigable = false;  // Start pauses; the d-pad steers
    // Each bar is 20 wide and centred 17 from the middle, so it runs from 7 to 27 and leaves a gap
    // of 14 between the two.
    for (float x : {-17.0f, 17.0f}) {
        engine::SceneObject& bar = UiKit::Rect(pause, "Bar", Centre, {x, 0}, {20, 58});
        UiKit::AddPanel(bar, engine::colors::White, 6.0f);
    }
}

// The time counter under the pause button, hidden until it is shown.
void AddTimer(engine::SceneObject& display, UiController& ui) {
    // The pause button ends 40 + 124 = 164 below the top, so the counter at 176 clears it by 12.
    // Moving or resizing the button means moving this too.
    engine::SceneObject& timer = UiKit::Rect(display, "Timer", TopRight, {-40, -176}, {300, 60}, {1, 1});
    ui.timerText = &UiKit::AddText(timer, "TIME 0", 40, engine::colors::White, Text::Alignment::MiddleRight);
    timer.SetActive(false);
}

// The boss indicator under the score, beating like a drum.
void AddBossIndicator(engine::SceneObject& display, UiController& ui) {
    // The score panel ends at 36 + 170 = 206, which leaves 26 above the pill. With the pivot on
    // the top edge, the pill's beat swells downwards and sideways, not into the score.
    engine::SceneObject& boss = UiKit::Rect(display, "Boss", TopCentre, {0, -232}, {320, 96}, {0.5f, 1});
    UiKit::AddPanel(boss, Color(0.75f, 0.05f, 0.1f, 0.85f), 48.0f);
    engine::SceneObject& skull = UiKit::Rect(boss, "Skull", {0, 0.5f}, {60, 0}, {80, 80});
    UiKit::AddImage(skull, HudSprites::Skull());
    engine::SceneObject& bossText = UiKit::Rect(boss, "Text", Centre, {36, 0}, {220, 90});
    engine::Text& bossWord = UiKit::AddText(bossText, "BOSS", 60, engine::colors::White);
    bossText.AddComponent<LocalizeText>("boss");
    // The pill grows with the word ("CHEFE"), the skull's room on the left kept.
    auto& fit = boss.AddComponent<engine::FitToText>();
    // The minimum equals the width the pill is built with, so a short word leaves it at that size.
    fit.text = &bossWord;
    fit.padding = 140.0f;
    fit.minWidth = 320.0f;
    // What is left of the boss, hanging under the pill.
    engine::SceneObject& bar = UiKit::Rect(boss, "HealthBar", {0.5f, 0}, {0, -12}, {300, 30}, {0.5f, 1});
    UiKit::AddPanel(bar, Color(0.05f, 0.02f, 0.04f, 0.8f), 15.0f);
    // The fill is inset by 6 on each side: 6 + 288 + 6 = 300 across and 6 + 18 + 6 = 30 down. Its
    // pivot is on its left edge, so a change of width moves the right end and the left stays put.
    engine::SceneObject& fill = UiKit::Rect(bar, "Fill", {0, 0.5f}, {6, 0}, {288, 18}, {0, 0.5f});
    // Added before the fill's image, because that image takes its first colour from this
    // component.
    auto& health = bar.AddComponent<BossHealthBar>();
    health.fill = fill.GetComponent<engine::RectTransform>();
    health.fillImage = &UiKit::AddPanel(fill, health.colour, 9.0f);
    // Has to match the width the fill is built with, 288.
    health.fullWidth = 288.0f;
    // The skull, the word and the health bar are children of the pill, so they beat with it.
    Pulse(boss, 1.08f, 0.45f);
    ui.boss = &boss;
    boss.SetActive(false);
}

// The stage banner: pops in, hides itself before the stage starts.
void AddStageBanner(engine::SceneObject& display, UiController& ui) {
    engine::SceneObject& stage = UiKit::Rect(display, "Stage", Centre, {0, 300}, {840, 230});
    // The banner lies over the middle of the play area; with raycasts let through, it takes no
    // presses while it shows.
    stage.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
    // The rim is a full gold panel, not an outline: the smaller ribbon drawn after it covers the
    // middle and leaves (840 - 812) / 2 = 14 of gold on each side. Made in the other order, the
    // gold would hide the ribbon.
    engine::SceneObject& rim = UiKit::Rect(stage, "Rim", Centre, {0, 0}, {840, 230});
    UiKit::AddPanel(rim, Gold, 70.0f);
    engine::SceneObject& ribbon = UiKit::Rect(stage, "Ribbon", Centre, {0, 0}, {812, 202});
    UiKit::AddPanel(ribbon, Rgb(30, 90, 200), 58.0f);
    engine::SceneObject& stageText = UiKit::Rect(stage, "StageText", Centre, {0, 0}, {800, 200});
    ui.stageText = &UiKit::AddText(stageText, "STAGE1", 132, engine::colors::White);
    Pop(stage);
    // The fade ends at 0.25 s, before the 0.35 s pop does, so the overshoot is seen at full
    // opacity.
    auto& fadeIn = stage.AddComponent<TweenAlpha>();
    fadeIn.playOnAwake = true;
    fadeIn.from = 0.0f;
    fadeIn.to = 1.0f;
    fadeIn.time = 0.25f;
    stage.AddComponent<AutoDisable>().time = 2.7f;
    ui.stage = &stage;
    stage.SetActive(false);
}

// The boss warning: a red strip high over the horizon, flashing, gone after a few seconds; the
// lanes ahead of the ship stay in sight.
void AddBossWarning(engine::SceneObject& display, UiController& ui) {
    // The boss's health bar ends at 232 + 96 + 12 + 30 = 370 below the top, so at rest the strip,
    // starting at 392, stays clear of it.
    engine::SceneObject& warning =
        UiKit::Rect(display, "Warning", TopCentre, {0, -392}, {1080, 170}, {0.5f, 1});
    Band(warning, "Band", 0, 164, Color(0.8f, 0.05f, 0.05f, 0.6f));
    engine::SceneObject& warnText = UiKit::Rect(warning, "Text", Centre, {0, 18}, {1000, 100});
    UiKit::AddText(warnText, "WARNING!", 92, Rgb(255, 230, 60));
    warnText.AddComponent<LocalizeText>("warning");
    auto& blink = warnText.AddComponent<ColorAnimation>();
    // The cycle begins with the colour the text is made with, so the flashing starts without a
    // jump.
    blink.color = {Rgb(255, 230, 60), Rgb(255, 255, 255), Rgb(255, 80, 60)};
    blink.speed = 0.12f;
    engine::SceneObject& warnSub = UiKit::Rect(warning, "Sub", Centre, {0, -50}, {1000, 48});
    UiKit::AddText(warnSub, "A BOSS SHIP IS COMING", 38, engine::colors::White);
    warnSub.AddComponent<LocalizeText>("boss_coming");
    // The elastic pop takes 0.6 s of the 3.2 s before the strip hides itself.
    Pop(warning, Ease::Type::EaseOutElastic, 0.6f);
    warning.AddComponent<AutoDisable>().time = 3.2f;
    ui.warning = &warning;
    warning.SetActive(false);
}

// The end-of-run title, dropped in with a bounce over a dark band. Unlike the stage banner and the
// warning it has no `AutoDisable`, so it stays up until other code switches it off.
void AddGameOver(engine::SceneObject& display, UiController& ui) {
    engine::SceneObject& gameOver = UiKit::Rect(display, "GameOver", Centre, {0, 160}, {1080, 300});
    Band(gameOver, "Band", 0, 280, Color(0.02f, 0.02f, 0.08f, 0.6f));
    engine::SceneObject& goText = UiKit::Rect(gameOver, "Text", Centre, {0, 0}, {1000, 200});
    UiKit::AddText(goText, "GAME OVER", 160, Rgb(255, 90, 70));
    goText.AddComponent<LocalizeText>("game_over");
    Pop(gameOver, Ease::Type::EaseOutBounce, 0.7f);
    ui.gameOver = &gameOver;
    gameOver.SetActive(false);
}

// The new-record title. It has the same centre as the game-over title and is drawn after it, so if
// both were on, this one would cover the other. It too has no timer to hide it.
void AddHiScore(engine::SceneObject& display, UiController& ui) {
    engine::SceneObject& hiScore = UiKit::Rect(display, "HiScore", Centre, {0, 160}, {1080, 340});
    Band(hiScore, "Band", 0, 320, Color(0.35f, 0.15f, 0.0f, 0.6f));
    engine::SceneObject& hsText = UiKit::Rect(hiScore, "Text", Centre, {0, 34}, {1000, 170});
    UiKit::AddText(hsText, "NEW RECORD!", 134, Gold);
    hsText.AddComponent<LocalizeText>("new_record");
    auto& shine = hsText.AddComponent<ColorAnimation>();
    shine.color = {Gold, Rgb(255, 255, 210), Rgb(255, 150, 60), Rgb(120, 230, 255)};
    shine.speed = 0.1f;
    engine::SceneObject& hsSub = UiKit::Rect(hiScore, "Sub", Centre, {0, -90}, {1000, 70});
    UiKit::AddText(hsSub, "HIGH SCORE", 56, engine::colors::White);
    hsSub.AddComponent<LocalizeText>("high_score");
    Pop(hiScore, Ease::Type::EaseOutBack, 0.5f);
    ui.hiScore = &hiScore;
    hiScore.SetActive(false);
}

// The waiting sign: a ring with a gold dot on it, rolled as one. The ring looks much the same at
// any angle; the dot, 60 off the centre, is what makes the turning visible.
void AddLoading(engine::SceneObject& display, UiController& ui) {
    engine::SceneObject& loading = UiKit::Rect(display, "Loading", Centre, {0, 0}, {150, 150});
    UiKit::AddImage(loading, EffectSprites::Ring(), engine::colors::White);
    engine::SceneObject& loadingDot = UiKit::Rect(loading, "Dot", Centre, {0, 60}, {36, 36});
    UiKit::AddPanel(loadingDot, Gold, 18.0f, engine::Image::Shape::Circle);
    loading.AddComponent<LoadingRoll>();
    ui.loading = &loading;
    loading.SetActive(false);
}

// The super-bomb button, in the bottom-right corner just above where a banner may show: below
// the ship's hull in every lane, so it never hides the ship or what is about to hit it.
void AddSuperBombButton(engine::SceneObject& display, UiController& ui, PlayDisplay::Result& out) {
    // The pivot {1, 0} measures the offset from the button's own bottom-right corner, so its lower
    // edge stays 196 above the bottom of the screen at any size.
    engine::SceneObject& button =
        UiKit::Rect(display, "SuperBombButton", BottomRight, {-24, 196}, {200, 200}, {1, 0});
    auto& face = UiKit::AddPanel(button, Rgb(235, 95, 30), 100.0f, engine::Image::Shape::Circle);
    face.raycastTarget = true;
    out.superBombButton = &button.AddComponent<engine::Button>();
    out.superBombButton->targetGraphic = &face;
    out.superBombButton->navigable = false;  // A fires it
    engine::SceneObject& ring = UiKit::Rect(button, "Ring", Centre, {0, 0}, {200, 200});
    UiKit::AddImage(ring, EffectSprites::Ring(), Rgb(255, 230, 120));
    engine::SceneObject& icon = UiKit::Rect(button, "Icon", Centre, {0, -4}, {140, 140});
    UiKit::AddImage(icon, HudSprites::SuperBomb());
    // The beat is on the icon alone, so the disc that takes the press and the badge keep still.
    Pulse(icon, 1.1f, 0.4f);
    // On the side towards the screen's centre, so the window's edge never cuts it.
    engine::SceneObject& badge = UiKit::Rect(button, "Badge", TopLeft, {10, -10}, {110, 80}, {0.5f, 0.5f});
    UiKit::AddPanel(badge, engine::colors::White, 40.0f);
    // The "x" and the number are separate objects, and the controller gets both, so each can be
    // changed without the other.
    engine::SceneObject& marker = UiKit::Rect(badge, "X", Centre, {-24, 0}, {40, 70});
    UiKit::AddText(marker, "x", 44, Rgb(200, 60, 20));
    ui.superBombXCount = &marker;
    engine::SceneObject& uses = UiKit::Rect(badge, "Count", Centre, {14, 2}, {60, 76});
    ui.superBombButtonCount = &UiKit::AddText(uses, "0", 60, Rgb(200, 60, 20));
    ui.superBombButtonCount->outline = 0.0f;
    ui.superBombButton = &button;
    button.SetActive(false);
}

// The controls, for a first play: between the stage banner and the ship's counter.
void AddControlsHint(engine::SceneObject& display, PlayDisplay::Result& out) {
    // The stage banner reaches down to 300 - 115 = 185 and the hint up to 92 + 92 = 184, so the
    // two can show together without touching.
    engine::SceneObject& hint = UiKit::Rect(display, "ControlsHint", Centre, {0, 92}, {940, 184});
    hint.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
    UiKit::AddPanel(hint, Color(0.02f, 0.06f, 0.18f, 0.6f), 40.0f);
    engine::SceneObject& steer = UiKit::Rect(hint, "Steer", Centre, {0, 42}, {900, 90});
    // Translations differ in length; wrapping lets a long one run on to another line inside the
    // panel.
    UiKit::AddText(steer, "", 46, engine::colors::White).horizontalOverflow = Text::HorizontalOverflow::Wrap;
    steer.AddComponent<LocalizeText>("hint_steer");
    // Shifted 40 to the right, the text starts at 470 + 40 - 410 = 100 from the panel's left edge,
    // which leaves room there for the icon at the same height.
    engine::SceneObject& bomb = UiKit::Rect(hint, "Bomb", Centre, {40, -44}, {820, 84});
    UiKit::AddText(bomb, "", 40, Rgb(255, 200, 120)).horizontalOverflow = Text::HorizontalOverflow::Wrap;
    bomb.AddComponent<LocalizeText>("hint_bomb");
    engine::SceneObject& icon = UiKit::Rect(hint, "Icon", {0, 0.5f}, {50, -44}, {70, 70});
    UiKit::AddImage(icon, HudSprites::SuperBomb());
    hint.SetActive(false);
    // Goes out through the `Result`, not the controller, so the caller decides when it is shown.
    out.controlsHint = &hint;
}

// Where coins land: the coin icon, wherever its anchors put it on this screen.
void AddCoinLanding(engine::SceneObject& display, UiController& ui, engine::SceneObject& coinIcon) {
    // The icon sits two levels down, in a panel inside the wallet, so its own position is not a
    // canvas point. This object is a direct child of the display and follows the icon, which gives
    // the coins a target in the space they fly in.
    engine::SceneObject& coinPos = display.GetScene().CreateObject("CoinPos", &display.GetTransform());
    coinPos.AddComponent<FollowCanvasPoint>().target = coinIcon.GetComponent<engine::RectTransform>();
    ui.coinPos = &coinPos;
    ui.enemyCoin = CoinTemplates::SmallCoin();
    ui.bigCoin = CoinTemplates::BigCoin();
}

// The points of a broken rock or ship: small and gold with a dark outline, so they read over
// the sea and the foam, up and gone in under a second.
engine::Template ScorePopup() {
    // The fade ends at 0.35 + 0.4 = 0.75 s and the rise at 0.8 s. The rise removes the object, so
    // the number is already invisible by then; a rise shorter than the fade would cut it off in
    // sight. The rise gets no end points here, since they depend on where the points were scored.
    return engine::Template("ScorePopup", [](engine::SceneObject& root) {
        root.AddComponent<engine::RectTransform>().sizeDelta = {220, 80};
        engine::Text& text = UiKit::AddText(root, "+0", 52, Rgb(255, 226, 110));
        text.outline = 5.0f;
        text.outlineColor = engine::Color(0.08f, 0.05f, 0.0f, 0.85f);
        auto& rise = root.AddComponent<TweenMove>();
        rise.time = 0.8f;
        rise.easeType = engine::Ease::Type::EaseOutQuad;
        rise.completeDestroy = true;
        auto& fade = root.AddComponent<TweenAlpha>();
        fade.playOnAwake = true;
        fade.from = 1.0f;
        fade.to = 0.0f;
        fade.delay = 0.35f;
        fade.time = 0.4f;
    });
}

// Under every other part, so the counters stay readable through the flash.
void AddHitFeedback(engine::SceneObject& display, engine::Camera* worldCamera) {
    // Stretched to the display, with a size delta of 400 that adds 200 beyond each edge. Its alpha
    // starts at 0, so nothing shows until the feedback raises it.
    engine::SceneObject& flash = UiKit::Stretch(display, "HitFlash");
    // Wider than any screen, so no edge is left uncovered.
    flash.GetComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    engine::Image& image = UiKit::AddPanel(flash, engine::Color(0.9f, 0.08f, 0.04f, 0.0f), 0.0f,
                                           engine::Image::Shape::Rectangle);
    // The image covers the whole screen even while invisible, so it must not count as the target
    // of a press.
    image.raycastTarget = false;
    auto& feedback = display.AddComponent<HitFeedback>();
    feedback.flash = &image;
    feedback.camera = worldCamera;
}

}  // namespace

// Makes the whole tree under `root` and returns pointers into it. They own nothing and hold only
// as long as the objects in the scene do.
PlayDisplay::Result PlayDisplay::Build(engine::SceneObject& root, engine::Camera* worldCamera) {
    Result out;
    engine::SceneObject& canvasObject = root.GetScene().CreateObject("GameCanvas", &root.GetTransform());
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 0;

    // The display fills the canvas with no offset, so its points are canvas points: the coins
    // it sends fly in the same space as the counter they land on.
    engine::SceneObject& display = UiKit::Stretch(canvasObject, "Display");
    // Added before any part is made, because the helpers fill in its fields.
    auto& ui = display.AddComponent<UiController>();
    out.ui = &ui;
    ui.worldCamera = worldCamera;

    // Made in drawing order: each part is drawn over the ones before it.
    AddHitFeedback(display, worldCamera);
    engine::SceneObject& coinIcon = AddWallet(display, ui, out);
    AddScore(display, ui);
    AddPauseButton(display, out);
    AddTimer(display, ui);
    AddBossIndicator(display, ui);
    AddStageBanner(display, ui);
    AddBossWarning(display, ui);
    AddGameOver(display, ui);
    AddHiScore(display, ui);
    AddLoading(display, ui);
    AddSuperBombButton(display, ui, out);
    AddControlsHint(display, out);
    // Draws nothing, so its place at the end is free, as long as the wallet has been made.
    AddCoinLanding(display, ui, coinIcon);
    ui.scorePopup = ScorePopup();
    return out;
}

}  // namespace tovira::content
