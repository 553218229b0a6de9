/*
 * Builds the player's ships under one object and wires them to a ShipController. Every model is
 * made up front with its own wake, marker points and contact volume, while the hit-point counter
 * and the effects hang beside the models and are shared by all of them. Models, wakes and the
 * counter start inactive, so nothing of them shows until other code switches them on through the
 * pointers stored in the controller.
 */
#include "content/ships/PlayerShipBuilder.h"

#include "content/display/DigitSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/effects/HitEffect.h"
#include "content/kit/SceneKit.h"
#include "content/ships/ShipEffects.h"
#include "content/ships/ShipModels.h"
#include "engine/physics/TriggerVolume.h"
#include "game/core/NumberUI.h"
#include "game/core/ScoreManager.h"
#include "game/field/ColliderController.h"
#include "game/presentation/RollAnimation.h"

namespace tovira::content {

using engine::Color;
using engine::Ease;
using glm::vec3;

namespace {

// The foam fan behind the stern, with bubbles running back along it.
engine::SceneObject& Wake(engine::SceneObject& model, const ShipModels::Model& m) {
    const float stern = -m.length * 0.5f;
    engine::SceneObject& wake = SceneKit::Child(model, "Wake", {0, 0.02f, stern});
    // Plane facing with the -90 degree turn about x lays these sprites flat on the water.
    const auto flat = engine::SpriteRenderer::Facing::Plane;
    engine::SceneObject& fan =
        SceneKit::Child(wake, "Fan", {0, 0, -1.0f}, {-90, 0, 0}, {m.beam * 2.0f, 1.2f, 1});
    SceneKit::AddSprite(fan, EffectSprites::Wake(), Color(1, 1, 1, 0.85f), false, flat);
    for (int i = 0; i < 4; ++i) {
        // Sides alternate and the spread widens with i: -0.25, 0.35, -0.45 and 0.55 of the beam.
        const float x = (i % 2 ? 1.0f : -1.0f) * m.beam * (0.25f + 0.1f * i);
        engine::SceneObject& bubble = SceneKit::Child(wake, "Foam", {}, {-90, 0, 0});
        SceneKit::AddSprite(bubble, EffectSprites::Glow(), Color(1, 1, 1, 0.8f), false, flat);
        // The move and the fade below share their time, delay and linear ease, so a bubble is
        // fully transparent when it jumps back to the stern; change them together. Four delays of
        // 0.3 fill the 1.2 second cycle evenly.
        SceneKit::AddMove(bubble, {x * 0.5f, 0.005f, 0.0f}, {x * 1.8f, 0.005f, -1.8f}, 1.2f,
                          Ease::Type::Linear, true, 0.3f * i);
        SceneKit::AddRipple(bubble, {.fromScale = vec3(0.18f),
                                     .toScale = vec3(0.5f),
                                     .fromAlpha = 0.8f,
                                     .toAlpha = 0.0f,
                                     .time = 1.2f,
                                     .firstDelay = 0.3f * i,
                                     .ease = Ease::Type::Linear,
                                     .loop = true});
    }
    // A ripple of spray at the bow.
    engine::SceneObject& bow = SceneKit::Child(wake, "BowSpray", {0, 0, m.length}, {-90, 0, 0});
    // The wake's origin is the stern at -length/2, so an offset of length lands on the bow at
    // +length/2.
    SceneKit::AddSprite(bow, EffectSprites::Ring(), Color(1, 1, 1, 0.7f), false, flat);
    SceneKit::AddRipple(bow, {.fromScale = vec3(m.beam * 0.8f),
                              .toScale = vec3(m.beam * 1.6f),
                              .fromAlpha = 0.7f,
                              .toAlpha = 0.0f,
                              .time = 0.7f,
                              .loop = true});
    // Showing a ship does not show its wake; that has to be switched on separately.
    wake.SetActive(false);
    return wake;
}

// Makes one ship, hidden, and returns the pointers the controller works it by. The contact box is
// centred at half its height less 0.15, so its underside stays at y = -0.15 whatever the height: a
// box 0.6 high spans -0.15 to 0.45.
ShipController::Ship Model(engine::SceneObject& models, int id) {
    const auto m = ShipModels::Get(id);
    engine::SceneObject& model = SceneKit::Child(models, "Ship" + std::to_string(id));
    ShipController::Ship ship;
    ship.model = &model;

    engine::SceneObject& body = SceneKit::Child(model, "Body");
    SceneKit::AddMesh(body, m->body, SceneKit::VertexColourMaterial());
    // Wheels hang under Body and so follow it, unlike the wake and marker points, which belong to
    // the model. With no wheel positions the loop adds nothing.
    for (const vec3& p : m->wheelPositions) {
        engine::SceneObject& wheel = SceneKit::Child(body, "Wheel", p);
        SceneKit::AddMesh(wheel, m->wheel, SceneKit::VertexColourMaterial());
        wheel.AddComponent<RollAnimation>().rollSpeed = {4.0f, 0, 0};
    }
    ship.wake = &Wake(model, *m);
    ship.hitPos = &SceneKit::Child(model, "HitPos", m->hitPos);
    ship.hpPos = &SceneKit::Child(model, "HpPos", m->hpPos);

    // The contact volume sits on the model itself, so it reports only while this ship shows.
    model.AddComponent<engine::TriggerVolume>().SetBox({0, m->contactSize.y * 0.5f - 0.15f, 0},
                                                       m->contactSize);
    ship.colliderController = &model.AddComponent<ColliderController>();
    // Show one model at a time: two active models would mean two contact volumes reporting.
    model.SetActive(false);
    return ship;
}

// Two digits over the ship, drawn over the effects.
ScoreManager& HpCounter(engine::SceneObject& hp) {
    // Both digits are placed at the counter's origin, so their spacing has to come from the
    // ScoreManager.
    engine::SceneObject& counter = SceneKit::Child(hp, "Counter");
    auto& score = counter.AddComponent<ScoreManager>();
    score.statusColor = {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 0.25f, 0.2f, 1.0f)};
    const auto digits = DigitSprites::Get();
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& d = SceneKit::Child(counter, "Digit" + std::to_string(i));
        auto& sprite = SceneKit::AddSprite(d, digits[0]);
        sprite.sortingOrder = 10;
        auto& number = d.AddComponent<NumberUI>();
        number.spriteList = digits;
        number.spriteRenderer = &sprite;
        score.scoreList.emplace_back(&number);
    }
    return score;
}

}  // namespace

// Call it once for a given object, since each call adds another controller and another full set of
// ships.
PlayerShipBuilder::Result PlayerShipBuilder::Build(engine::SceneObject& lr) {
    engine::SceneObject& models = SceneKit::Child(lr, "Ships");
    auto& controller = lr.AddComponent<ShipController>();
    // Pushed in id order, so the index in controller.ship equals the ship's id.
    for (int id = 0; id < ShipModels::Count; ++id) controller.ship.push_back(Model(models, id));

    // Children inherit this 0.34 scale: the heart's offset of -0.64 comes out at about -0.22.
    engine::SceneObject& hp = SceneKit::Child(lr, "Hp", {0, 1.4f, 0}, {}, vec3(0.34f));
    controller.hp = &hp;
    controller.scoreManager = &HpCounter(hp);
    // A heart beside the digits says what they count.
    engine::SceneObject& heart = SceneKit::Child(hp, "Heart", {-0.64f, 0.02f, 0}, {}, vec3(0.8f));
    SceneKit::AddSprite(heart, EffectSprites::Heart(), Color(1.0f, 0.3f, 0.35f, 1.0f)).sortingOrder = 10;
    hp.SetActive(false);

    // These hang from lr rather than from a model, so hiding or changing the ship does not hide
    // them.
    controller.barrierEffect = &ShipEffects::Barrier(lr);
    controller.getHpEffect = &ShipEffects::HeartSparkle(lr);
    controller.crashEffect = &ShipEffects::CrashFire(lr);
    controller.smokeEffect = &ShipEffects::Smoke(lr);
    // A template, not an object in the tree like the effects above.
    controller.hitEffect = HitEffect::Template();
    // Both pointers refer to parts of lr's tree and are good only while those live.
    return {&controller, &models};
}

}  // namespace tovira::content
