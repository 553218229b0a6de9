/*
 * Describes a ship blowing up as a template: fireballs, a bright core, smoke, a sinking wreck, a
 * splash ring and splinters, all children of one root. Each child gets its own timed move, scale
 * or fade when it is built, so the sequence comes from their delays and lengths alone. The root
 * removes itself after `Duration` and takes the children with it. The meshes come from the content
 * cache under fixed keys.
 */
#include "content/effects/ShipExplosion.h"

#include <cmath>

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "engine/render/MeshBuilder.h"
#include "game/presentation/RollAnimation.h"
#include "game/screens/AutoDestroy.h"

namespace tovira::content {

using engine::Color;
using engine::Ease;
using glm::vec3;

namespace {

// Two dark boxes tilted opposite ways about z, 8 and -10, with a leaning pole, so the hull reads
// as broken in two. The cache key has to stay unique to this shape.
std::shared_ptr<engine::Mesh> Wreck() {
    return ContentCache::Get<engine::Mesh>("mesh/enemy-wreck", [] {
        engine::MeshBuilder b;
        b.Box({0.42f, 0.2f, 0.5f}, engine::Rgb(40, 34, 36),
              engine::MeshBuilder::Place({0, 0, 0.1f}, {0, 0, 8}));
        b.Box({0.36f, 0.18f, 0.35f}, engine::Rgb(30, 26, 28),
              engine::MeshBuilder::Place({0.05f, 0.02f, -0.35f}, {14, 0, -10}));
        b.Cylinder(0.025f, 0.7f, 5, engine::Rgb(60, 40, 28),
                   engine::MeshBuilder::Place({0, 0.35f, 0}, {0, 0, 25}));
        return b.Build("enemy-wreck");
    });
}

std::shared_ptr<engine::Mesh> Plank() {
    return ContentCache::Get<engine::Mesh>("mesh/splinter", [] {
        return engine::MeshBuilder().Box({0.16f, 0.04f, 0.06f}, engine::Rgb(140, 90, 50)).Build("splinter");
    });
}

}  // namespace

engine::Template ShipExplosion::Template() {
    return ContentCache::KeptTemplate("EnemyExplosion", [](engine::SceneObject& root) {
        root.AddComponent<AutoDestroy>().time = Duration;
        // Two bursts a moment apart: the magazine goes after the first hit.
        for (int i = 0; i < 2; ++i) {
            // The first burst is orange, at the root's centre line, and grows to 4. The second
            // starts 0.25 s later, a little higher and to the side, redder (green 0.40 against
            // 0.55), grows to 3 and ends at 0.25 + 0.8 = 1.05 s.
            engine::SceneObject& fire =
                SceneKit::Child(root, "Fireball", {0.15f * i, 0.35f + 0.2f * i, 0.1f * i});
            SceneKit::AddSprite(fire, EffectSprites::Glow(), Color(1.0f, 0.55f - 0.15f * i, 0.15f, 1.0f),
                                true)
                .sortingOrder = 4;
            SceneKit::AddRipple(fire, {.fromScale = vec3(0.8f),
                                       .toScale = vec3(4.0f - i),
                                       .fromAlpha = 1.0f,
                                       .toAlpha = 0.0f,
                                       .time = 0.8f,
                                       .firstDelay = 0.25f * i,
                                       .ease = Ease::Type::EaseOutCubic});
        }
        // The white-hot centre, sorted above the fireballs (5 over 4), is gone at 0.3 s, just
        // after the second burst begins.
        engine::SceneObject& core = SceneKit::Child(root, "Core", {0, 0.25f, 0});
        SceneKit::AddSprite(core, EffectSprites::Glow(), Color(1.0f, 1.0f, 0.85f, 1.0f), true).sortingOrder =
            5;
        SceneKit::AddRipple(core, {.fromScale = vec3(0.7f),
                                   .toScale = vec3(2.0f),
                                   .fromAlpha = 1.0f,
                                   .toAlpha = 0.0f,
                                   .time = 0.3f});

        // Sorted below the fire, so the flames show in front of it. The fade starts at the 0.85
        // alpha of its colour, and both rise and fade last the root's whole life.
        engine::SceneObject& smoke = SceneKit::Child(root, "Smoke");
        SceneKit::AddSprite(smoke, EffectSprites::Smoke(), Color(0.16f, 0.15f, 0.17f, 0.85f)).sortingOrder =
            2;
        SceneKit::AddMove(smoke, {0, 0.4f, 0}, {0.2f, 2.2f, 0.4f}, Duration, Ease::Type::EaseOutQuad);
        SceneKit::AddRipple(smoke, {.fromScale = vec3(0.6f),
                                    .toScale = vec3(2.6f),
                                    .fromAlpha = 0.85f,
                                    .toAlpha = 0.0f,
                                    .time = Duration});

        // The broken hull rolls over and goes down where the ship was.
        engine::SceneObject& wreck = SceneKit::Child(root, "Wreck");
        SceneKit::AddMesh(wreck, Wreck(), SceneKit::VertexColourMaterial());
        // The ease makes it go down slowly at first: halfway through the time it has sunk a
        // quarter of the way, about 0.23 of 0.9.
        SceneKit::AddMove(wreck, {0, 0, 0}, {0, -0.9f, 0}, Duration, Ease::Type::EaseInQuad);
        wreck.AddComponent<RollAnimation>().rollSpeed = {0.0f, 0.0f, 1.2f};

        // Turned by -90 about x to lie flat, and drawn with `Plane` facing so that it keeps that
        // angle.
        engine::SceneObject& ring = SceneKit::Child(root, "Splash", {0, 0.03f, 0}, {-90, 0, 0});
        SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(1, 1, 1, 1), false,
                            engine::SpriteRenderer::Facing::Plane);
        SceneKit::AddRipple(ring, {.fromScale = vec3(0.5f),
                                   .toScale = vec3(3.4f),
                                   .fromAlpha = 0.9f,
                                   .toAlpha = 0.0f,
                                   .time = 1.2f});

        constexpr int Splinters = 8;
        for (int i = 0; i < Splinters; ++i) {
            // Even steps round a circle, 45 degrees apart: i = 2 flies to about (0, 1.1, 1.4). Odd
            // ones end 0.4 higher, which breaks up the ring.
            const float a = 6.2831853f * static_cast<float>(i) / Splinters;
            engine::SceneObject& s = SceneKit::Child(root, "Splinter");
            SceneKit::AddMesh(s, Plank(), SceneKit::VertexColourMaterial());
            SceneKit::AddMove(s, {0, 0.3f, 0},
                              {std::cos(a) * 1.4f, 1.1f + 0.4f * (i % 2), std::sin(a) * 1.4f}, 0.8f,
                              Ease::Type::EaseOutCubic);
            // The first term differs for every splinter, so no two tumble alike.
            s.AddComponent<RollAnimation>().rollSpeed = {8.0f + i, 5.0f, 3.0f * (i % 3)};
        }
    });
}

}  // namespace tovira::content
