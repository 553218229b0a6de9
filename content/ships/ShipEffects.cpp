/*
 * Builds four effects out of sprites, meshes and tweens, each under a root object of its own. Each
 * method adds its root to the parent, fills it, hides it and returns it, so a caller plays or
 * stops the whole effect by switching that one object. The roots have a default place over a ship,
 * which a caller may override: the boss moves and enlarges its fires and smoke.
 */
#include "content/ships/ShipEffects.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "engine/render/MeshBuilder.h"
#include "game/presentation/SpriteAnimation.h"
#include "game/screens/AutoDisable.h"

namespace tovira::content {

using engine::Color;
using engine::Ease;
using glm::vec3;

// The bubble is a unit sphere stretched by its ripple; the glint is a sprite near its surface, up
// and towards the stern, where a follower sees it.
engine::SceneObject& ShipEffects::Barrier(engine::SceneObject& parent) {
    engine::SceneObject& root = SceneKit::Child(parent, "BarrierEffect", {0, 0.45f, 0});
    // The mesh goes through the cache under a fixed key, so barriers can share it; a different
    // shape needs a different key.
    auto sphere = ContentCache::Get<engine::Mesh>("mesh/barrier", [] {
        return engine::MeshBuilder()
            .SetSmooth(true)
            .Sphere(1.0f, 16, 10, engine::colors::White)
            .Build("barrier");
    });
    // Each bubble fades its own material.
    engine::SceneObject& bubble = SceneKit::Child(root, "Bubble");
    SceneKit::AddMesh(bubble, sphere,
                      engine::Material::Create("barrier", Color(0.45f, 0.9f, 1.0f, 0.3f),
                                               engine::Material::Shading::Transparent));
    // The scales are the half-axes of the bubble: at its smallest it is 1.56 wide, 1.9 high and
    // 2.24 long, so the longest player hull, 1.6, fits inside. With `pingPong` it swells for 0.6 s
    // and shrinks for 0.6 s.
    SceneKit::AddRipple(bubble, {.fromScale = {0.78f, 0.95f, 1.12f},
                                 .toScale = {0.84f, 1.0f, 1.18f},
                                 .fromAlpha = 0.28f,
                                 .toAlpha = 0.5f,
                                 .time = 0.6f,
                                 .ease = Ease::Type::EaseInOutSine,
                                 .loop = true,
                                 .pingPong = true});
    engine::SceneObject& shine = SceneKit::Child(root, "Shine", {-0.35f, 0.6f, -0.6f});
    SceneKit::AddSprite(shine, EffectSprites::Spark(), Color(0.8f, 1.0f, 1.0f, 0.9f), true);
    SceneKit::AddRipple(shine, {.fromScale = vec3(0.2f),
                                .toScale = vec3(0.4f),
                                .fromAlpha = 0.3f,
                                .toAlpha = 0.9f,
                                .time = 0.5f,
                                .loop = true,
                                .pingPong = true});
    root.SetActive(false);
    return root;
}

engine::SceneObject& ShipEffects::HeartSparkle(engine::SceneObject& parent) {
    engine::SceneObject& root = SceneKit::Child(parent, "GetHpEffect", {0, 0.5f, 0});
    // Shown again for every heart; it hides itself when the hearts have risen.
    root.AddComponent<AutoDisable>().time = 1.0f;
    // The glow (0.9 s) and the hearts (0.8 s) are timed to end before the root goes off at 1.0 s;
    // a longer time here would be cut short.
    engine::SceneObject& glow = SceneKit::Child(root, "Glow");
    SceneKit::AddSprite(glow, EffectSprites::Glow(), Color(1.0f, 0.5f, 0.6f, 1.0f), true);
    SceneKit::AddRipple(
        glow,
        {.fromScale = vec3(0.4f), .toScale = vec3(2.2f), .fromAlpha = 0.9f, .toAlpha = 0.0f, .time = 0.9f});
    const float xs[3] = {-0.3f, 0.0f, 0.3f};
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& heart = SceneKit::Child(root, "Heart");
        auto& s = SceneKit::AddSprite(heart, EffectSprites::Heart());
        s.sortingOrder = 5;
        // The comparison counts as 1 for the middle heart only, which rises to 1.1 while the outer
        // two stop at 0.9 and drift out from 0.3 to 0.42.
        SceneKit::AddMove(heart, {xs[i], 0.0f, 0}, {xs[i] * 1.4f, 0.9f + 0.2f * (i == 1), 0}, 0.8f,
                          Ease::Type::EaseOutCubic);
    }
    const vec3 sparkles[5] = {
        {-0.4f, 0.2f, 0}, {0.45f, 0.35f, 0}, {-0.15f, 0.7f, 0}, {0.2f, 0.95f, 0}, {0.0f, 0.1f, 0.2f}};
    for (vec3 p : sparkles) {
        engine::SceneObject& spark = SceneKit::Child(root, "Sparkle", p);
        SceneKit::AddSprite(spark, EffectSprites::Spark(), Color(1.0f, 0.95f, 0.6f, 1.0f), true);
        // Higher sparkles start later, so the twinkle climbs: 0.03 s at height 0.1, 0.285 s at
        // 0.95. They loop, and it is the root's `AutoDisable` that ends them.
        SceneKit::AddRipple(spark, {.fromScale = vec3(0.05f),
                                    .toScale = vec3(0.45f),
                                    .fromAlpha = 1.0f,
                                    .toAlpha = 0.2f,
                                    .time = 0.25f,
                                    .firstDelay = p.y * 0.3f,
                                    .loop = true,
                                    .pingPong = true});
    }
    root.SetActive(false);
    return root;
}

// The flash and the shock ring are set to play once as the fire breaks out, while the flames are
// frame animations that run on their own timing.
engine::SceneObject& ShipEffects::CrashFire(engine::SceneObject& parent) {
    engine::SceneObject& root = SceneKit::Child(parent, "CrashEffect", {0, 0.25f, 0});
    engine::SceneObject& flash = SceneKit::Child(root, "Flash");
    SceneKit::AddSprite(flash, EffectSprites::Glow(), Color(1.0f, 0.75f, 0.3f, 1.0f), true);
    SceneKit::AddRipple(
        flash,
        {.fromScale = vec3(0.8f), .toScale = vec3(4.0f), .fromAlpha = 1.0f, .toAlpha = 0.0f, .time = 0.5f});
    // 0.2 under a root at 0.25 puts the ring at y = 0.05, just over the water line, as long as the
    // root is left at its default place.
    engine::SceneObject& ring = SceneKit::Child(root, "Shock", {0, -0.2f, 0}, {-90, 0, 0});
    SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(1.0f, 0.9f, 0.7f, 1.0f), true,
                        engine::SpriteRenderer::Facing::Plane);
    SceneKit::AddRipple(
        ring,
        {.fromScale = vec3(0.3f), .toScale = vec3(3.0f), .fromAlpha = 0.9f, .toAlpha = 0.0f, .time = 0.6f});
    const vec3 flames[4] = {
        {-0.15f, 0.0f, -0.25f}, {0.18f, 0.05f, 0.1f}, {-0.05f, 0.1f, 0.35f}, {0.05f, -0.02f, -0.05f}};
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& flame =
            SceneKit::Child(root, "Flame", flames[i], {}, vec3(0.8f + 0.15f * (i % 2)));
        // The still sprite is frame i, the same one the animation's list begins with, so the flame
        // does not jump when the animation takes over.
        auto& s = SceneKit::AddSprite(flame, EffectSprites::Flames()[static_cast<std::size_t>(i)],
                                      engine::colors::White, true);
        s.sortingOrder = 2;
        auto& anim = flame.AddComponent<SpriteAnimation>();
        auto frames = EffectSprites::Flames();
        // Each flame runs through the four frames from a different start: flame 2 plays 2, 3, 0,
        // 1. With the slightly different frame times below, from 0.07 to 0.10 s, they do not
        // flicker in step.
        for (int k = 0; k < 4; ++k) anim.spriteList.push_back(frames[static_cast<std::size_t>((k + i) % 4)]);
        anim.spriteRenderer = &s;
        anim.oneFrameTime = 0.07f + 0.01f * i;
    }
    root.SetActive(false);
    return root;
}

engine::SceneObject& ShipEffects::Smoke(engine::SceneObject& parent) {
    engine::SceneObject& root = SceneKit::Child(parent, "SmokeEffect", {0, 0.3f, 0});
    constexpr int Puffs = 6;
    constexpr float Period = 2.1f;
    for (int i = 0; i < Puffs; ++i) {
        // The puffs rise in three columns at x = -0.12, 0 and 0.12. Their lags are 0.35 s apart,
        // from 0 to 1.75 s, so they are spread evenly over one period and the column has no gaps.
        const float x = (i % 3 - 1) * 0.12f, lag = Period * i / Puffs;
        engine::SceneObject& puff = SceneKit::Child(root, "Puff");
        auto& s = SceneKit::AddSprite(puff, EffectSprites::Smoke(), Color(0.22f, 0.21f, 0.24f, 0.8f));
        s.sortingOrder = 1;
        // Drifts up and back towards the stern. The ripple below shares `Period` and `lag`, so the
        // puff is fully faded when the loop takes it back to the deck.
        SceneKit::AddMove(puff, {x, 0.0f, 0}, {x + 0.15f, 2.0f, -0.9f}, Period, Ease::Type::EaseOutSine, true,
                          lag);
        SceneKit::AddRipple(puff, {.fromScale = vec3(0.35f),
                                   .toScale = vec3(1.5f),
                                   .fromAlpha = 0.85f,
                                   .toAlpha = 0.0f,
                                   .time = Period,
                                   .firstDelay = lag,
                                   .ease = Ease::Type::Linear,
                                   .loop = true});
    }
    root.SetActive(false);
    return root;
}

}  // namespace tovira::content
