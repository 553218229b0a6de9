/*
 * Describes three short-lived canvas objects as templates, each with a lambda that fits out the
 * root it is given. The coins get a flight whose destination is not set here, so whoever sends one
 * must give it, while the small coin's scaling and the flash are set to start by themselves. Each
 * object removes itself through the one tween that has completeDestroy.
 */
#include "content/display/CoinTemplates.h"

#include "content/display/HudSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/kit/UiKit.h"
#include "game/field/CoinItem.h"
#include "game/presentation/RollAnimation.h"
#include "game/presentation/TweenAlpha.h"
#include "game/presentation/TweenMove.h"
#include "game/presentation/TweenScale.h"

namespace tovira::content {

using engine::Ease;

namespace {

TweenMove& Flight(engine::SceneObject& coin, float time, float delay, Ease::Type ease) {
    auto& move = coin.AddComponent<TweenMove>();
    move.time = time;
    move.delay = delay;
    move.easeType = ease;
    // The flight runs in world space, so its destination must be given in world space too.
    move.isLocal = false;
    move.completeDestroy = true;
    return move;
}

void Coin(engine::SceneObject& root, glm::vec2 size) {
    auto& rect = root.AddComponent<engine::RectTransform>();
    rect.sizeDelta = size;
    UiKit::AddImage(root, HudSprites::Coin());
    root.AddComponent<CoinItem>();
}

}  // namespace

engine::Template CoinTemplates::SmallCoin() {
    return engine::Template("EnemyCoin", [](engine::SceneObject& root) {
        Coin(root, {76, 76});
        Flight(root, SmallFlight, 0.0f, Ease::Type::EaseInQuad);
        // A little spin as it goes.
        auto& pop = root.AddComponent<TweenScale>();
        // Shrinks from 1.5 to 1 with the flight's own length and easing, so the coin reaches its
        // normal size just as it lands.
        pop.playOnAwake = true;
        pop.useStartScale = true;
        pop.startScale = 1.5f;
        pop.scale = 1.0f;
        pop.time = SmallFlight;
        pop.easeType = Ease::Type::EaseInQuad;
    });
}

engine::Template CoinTemplates::BigCoin() {
    return engine::Template("BigCoin", [](engine::SceneObject& root) {
        root.AddComponent<engine::RectTransform>().sizeDelta = {260, 260};
        // After 0.4 seconds of rest the coin draws back a little, then flies for 1.3 in all: it
        // lands 1.7 seconds after it is sent.
        Flight(root, BigFlight, BigDelay, Ease::Type::EaseInBack);
        auto& coin = root.AddComponent<CoinItem>();
        // A turning sparkle behind the coin, and the count it brings on its face.
        engine::SceneObject& glow = UiKit::Rect(root, "Glow", {0.5f, 0.5f}, {0, 0}, {440, 440});
        UiKit::AddImage(glow, EffectSprites::Spark(), engine::Color(1.0f, 0.95f, 0.6f, 0.85f));
        glow.AddComponent<RollAnimation>().rollSpeed = {0, 0, 2.0f};
        engine::SceneObject& face = UiKit::Rect(root, "Face", {0.5f, 0.5f}, {0, 0}, {260, 260});
        UiKit::AddImage(face, HudSprites::Coin());
        engine::SceneObject& label = UiKit::Rect(face, "Count", {0.5f, 0.5f}, {0, -4}, {260, 120});
        // CoinItem reaches the label through this pointer; the "0" stands until a count is
        // written.
        coin.countText = &UiKit::AddText(label, "0", 96, engine::colors::White);
    });
}

engine::Template CoinTemplates::PickupFlash() {
    return engine::Template("ItemGetEffect", [](engine::SceneObject& root) {
        auto& rect = root.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {110, 110};
        UiKit::AddImage(root, EffectSprites::Ring(), engine::Color(1.0f, 0.95f, 0.5f, 1.0f));
        auto& grow = root.AddComponent<TweenScale>();
        grow.playOnAwake = true;
        grow.useStartScale = true;
        grow.startScale = 0.6f;
        grow.scale = 2.0f;
        grow.time = 0.35f;
        grow.easeType = Ease::Type::EaseOutQuad;
        // Only the fade destroys the flash. Both tweens last 0.35 seconds; a longer growth would
        // be cut off by it.
        auto& fade = root.AddComponent<TweenAlpha>();
        fade.playOnAwake = true;
        fade.from = 1.0f;
        fade.to = 0.0f;
        fade.time = 0.35f;
        fade.completeDestroy = true;
    });
}

}  // namespace tovira::content
