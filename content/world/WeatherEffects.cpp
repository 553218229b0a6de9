/*
 * Builds the rain and thunder objects and wires up the components that animate them. Rain hangs
 * two groups under the carrier: streaks in a frame that copies the camera's pose, and looping
 * rings laid flat on the water. Thunder hangs a flash sheet and a bolt sprite under the camera and
 * hands both to one LightningFlicker. Each is switched on or off as a whole through the object
 * returned.
 */
#include "content/world/WeatherEffects.h"

#include <cmath>

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "engine/render/MeshBuilder.h"
#include "game/presentation/LightningFlicker.h"
#include "game/presentation/RainFall.h"

namespace tovira::content {

using engine::Color;
using glm::vec3;

namespace {

// Fixed scatter, so the rain looks the same every play and takes nothing from the game's
// random generators.
struct Scatter {
    std::uint32_t s;
    float Next() {
        // Unsigned overflow is the modulo of this generator, so the sequence depends on the
        // starting value alone.
        s = s * 1664525u + 1013904223u;
        // Takes the top 24 bits, as the low bits of such a generator repeat quickly. 24 bits fit a
        // float exactly, so the result stays below 1.
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

}  // namespace

engine::SceneObject& WeatherEffects::Rain(engine::SceneObject& advance, glm::vec3 cameraPosition,
                                          glm::vec3 cameraEuler) {
    engine::SceneObject& rain = SceneKit::Child(advance, "Rain");
    Scatter r{12345};

    // In the camera's frame, a box in front of it.
    engine::SceneObject& view = SceneKit::Child(rain, "ViewFrame", cameraPosition, cameraEuler);
    // With a half depth of 5.5, the box reaches from 2 to 13 units in front of the camera.
    engine::SceneObject& streaks = SceneKit::Child(view, "Streaks", {0, 0, 7.5f});
    auto& fall = streaks.AddComponent<RainFall>();
    fall.velocity = {-1.2f, -16.0f, 0.0f};
    // The scatter ranges below repeat these half sizes, so the drops start spread through the
    // whole box; change them together.
    fall.halfSize = {4.5f, 5.5f, 5.5f};
    // Leans each streak along its path: atan2(1.2, 16) is about 4.3 degrees from the vertical.
    const float tilt = glm::degrees(std::atan2(-fall.velocity.x, -fall.velocity.y));
    constexpr int Streaks = 90;
    for (int i = 0; i < Streaks; ++i) {
        const vec3 p(r.Range(-4.5f, 4.5f), r.Range(-5.5f, 5.5f), r.Range(-5.5f, 5.5f));
        engine::SceneObject& s =
            SceneKit::Child(streaks, "Drop", p, {0, 0, -tilt}, vec3(1.0f, r.Range(0.8f, 1.4f), 1.0f));
        SceneKit::AddSprite(s, EffectSprites::RainStreak(), Color(0.85f, 0.9f, 1.0f, r.Range(0.35f, 0.7f)),
                            false, engine::SpriteRenderer::Facing::Plane);
    }

    // Rings on the water around the ship and ahead of it.
    engine::SceneObject& splashes = SceneKit::Child(rain, "Splashes", {0, 0.03f, 0});
    constexpr int Rings = 16;
    for (int i = 0; i < Rings; ++i) {
        const vec3 p(r.Range(-3.2f, 3.2f), 0.0f, r.Range(-1.0f, 16.0f));
        engine::SceneObject& ring = SceneKit::Child(splashes, "Ring", p, {-90, 0, 0});
        SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(0.9f, 0.95f, 1.0f, 1.0f), false,
                            engine::SpriteRenderer::Facing::Plane);
        // Each ring has its own duration and first delay, so they don't pulse in step. It has
        // faded to 0 by full size, which hides the jump back to the start.
        SceneKit::AddRipple(ring, {.fromScale = vec3(0.05f),
                                   .toScale = vec3(0.5f),
                                   .fromAlpha = 0.7f,
                                   .toAlpha = 0.0f,
                                   .time = r.Range(0.6f, 1.0f),
                                   .firstDelay = r.Range(0.0f, 1.0f),
                                   .ease = engine::Ease::Type::EaseOutSine,
                                   .loop = true});
    }
    rain.SetActive(false);
    return rain;
}

engine::SceneObject& WeatherEffects::Thunder(engine::SceneObject& camera) {
    engine::SceneObject& thunder = SceneKit::Child(camera, "Thunder");
    auto& flicker = thunder.AddComponent<LightningFlicker>();

    // A sheet right in front of the lens, wider than any window.
    auto sheet = ContentCache::Get<engine::Mesh>("mesh/flash-sheet", [] {
        return engine::MeshBuilder().Plane({40, 40}, {1, 1}, engine::colors::White).Build("flash-sheet");
    });
    engine::SceneObject& overlay = SceneKit::Child(thunder, "Flash", {0, 0, 2.0f}, {-90, 0, 0});
    // The flicker and the sheet share this one material, so a colour set through the flicker shows
    // on the sheet.
    flicker.overlay =
        engine::Material::Create("lightning", flicker.overlayColor, engine::Material::Shading::Additive);
    SceneKit::AddMesh(overlay, sheet, flicker.overlay);

    // Sits about 22 degrees above the view axis, which nearly cancels the 21 degree downward pitch
    // of WorldBuilder's camera and puts the bolt near the horizon.
    engine::SceneObject& bolt = SceneKit::Child(thunder, "Bolt", {0, 10.5f, 26.0f}, {}, vec3(2.6f));
    auto& boltSprite = SceneKit::AddSprite(bolt, EffectSprites::Bolt(), engine::colors::White, true);
    boltSprite.sortingOrder = 20;
    flicker.bolt = &boltSprite;
    thunder.SetActive(false);
    return thunder;
}

}  // namespace tovira::content
