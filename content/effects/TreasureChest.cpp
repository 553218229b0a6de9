/*
 * Builds the glowing chest left as a reward: one vertex-coloured mesh, a pulsing glow behind it
 * and six twinkling sparks. The mesh comes from the content cache, so copies share it, while the
 * template itself is made anew on each call. Nothing here ends the effect; its ripples loop until
 * the owner removes it.
 */
#include "content/effects/TreasureChest.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "engine/render/MeshBuilder.h"
#include "game/presentation/RollAnimation.h"

namespace tovira::content {

using engine::Color;
using engine::MeshBuilder;
using engine::Rgb;
using glm::vec3;

namespace {

std::shared_ptr<engine::Mesh> ChestMesh() {
    // The key identifies the mesh in the cache, so a different shape needs a different key.
    return ContentCache::Get<engine::Mesh>("mesh/treasure-chest", [] {
        MeshBuilder b;
        const Color wood = Rgb(150, 80, 35), band = Rgb(255, 205, 60), gold = Rgb(255, 215, 50),
                    gem = Rgb(220, 30, 80);
        b.Box({1.0f, 0.5f, 0.65f}, wood, MeshBuilder::Place({0, 0.25f, 0}));
        // The bands are 0.02 taller and deeper than the wooden box, so their faces stand 0.01
        // clear of it instead of flickering in the same plane.
        for (float x : {-0.38f, 0.38f}) b.Box({0.08f, 0.52f, 0.67f}, band, MeshBuilder::Place({x, 0.25f, 0}));
        b.Box({1.02f, 0.06f, 0.67f}, band, MeshBuilder::Place({0, 0.5f, 0}));
        // The lid thrown back.
        b.Box({1.0f, 0.1f, 0.62f}, wood, MeshBuilder::Place({0, 0.75f, -0.42f}, {-70, 0, 0}));
        b.Box({1.02f, 0.12f, 0.08f}, band, MeshBuilder::Place({0, 1.02f, -0.5f}, {-70, 0, 0}));
        // A heap of coins and a few gems.
        b.Sphere(0.42f, 10, 5, gold, MeshBuilder::Place({0, 0.5f, 0.02f}, {}, {1.1f, 0.5f, 0.7f}));
        // The remainders scatter the coins without random numbers, so the heap is the same in
        // every run. Coin 0 lies at x -0.4, z -0.18; coin 5 at x 0.1, z 0.18, raised to 0.66 and
        // tilted 15 and 40 degrees.
        for (int i = 0; i < 9; ++i) {
            const float x = -0.4f + 0.1f * i, z = (i % 3 - 1) * 0.18f;
            b.Cylinder(
                0.1f, 0.025f, 8, band,
                MeshBuilder::Place({x, 0.62f + 0.04f * (i % 2), z}, {15.0f * (i % 4), 0, 20.0f * (i % 3)}));
        }
        b.Sphere(0.07f, 6, 4, gem, MeshBuilder::Place({-0.15f, 0.72f, 0.05f}));
        b.Sphere(0.06f, 6, 4, Rgb(40, 200, 255), MeshBuilder::Place({0.2f, 0.7f, -0.05f}));
        b.Sphere(0.06f, 6, 4, Rgb(60, 230, 90), MeshBuilder::Place({0.02f, 0.74f, 0.15f}));
        return b.Build("treasure-chest");
    });
}

}  // namespace

engine::Template TreasureChest::Template() {
    return engine::Template("BigTreasure", [](engine::SceneObject& root) {
        engine::SceneObject& glow = SceneKit::Child(root, "Glow", {0, 0.7f, 0});
        SceneKit::AddSprite(glow, EffectSprites::Glow(), Color(1.0f, 0.85f, 0.3f, 0.9f), true);
        // Looping with ping-pong lets the glow swell from 2.4 to 3.2 and shrink back without a
        // jump.
        SceneKit::AddRipple(glow, {.fromScale = vec3(2.4f),
                                   .toScale = vec3(3.2f),
                                   .fromAlpha = 0.5f,
                                   .toAlpha = 0.9f,
                                   .time = 0.7f,
                                   .loop = true,
                                   .pingPong = true});
        engine::SceneObject& chest = SceneKit::Child(root, "Chest", {0, 0.15f, 0}, {0, 180, 0});
        SceneKit::AddMesh(chest, ChestMesh(), SceneKit::VertexColourMaterial());
        // The spin sits on the chest child, not the root, so the glow and sparks stay in place
        // while it turns.
        chest.AddComponent<RollAnimation>().rollSpeed = {0, 1.2f, 0};
        const vec3 sparks[6] = {{-0.6f, 1.0f, 0},    {0.5f, 1.3f, 0.1f},  {0.1f, 1.6f, -0.2f},
                                {-0.3f, 0.5f, 0.4f}, {0.7f, 0.6f, -0.3f}, {0.0f, 1.1f, 0.5f}};
        // Period and delay both grow with the index, from 0.3 s with no delay to 0.55 s after 0.5
        // s, so the sparks drift out of step instead of blinking together.
        for (int i = 0; i < 6; ++i) {
            engine::SceneObject& s = SceneKit::Child(root, "Sparkle", sparks[i]);
            SceneKit::AddSprite(s, EffectSprites::Spark(), Color(1, 1, 0.8f, 1), true).sortingOrder = 2;
            SceneKit::AddRipple(s, {.fromScale = vec3(0.05f),
                                    .toScale = vec3(0.6f),
                                    .fromAlpha = 1.0f,
                                    .toAlpha = 0.1f,
                                    .time = 0.3f + 0.05f * i,
                                    .firstDelay = 0.1f * i,
                                    .loop = true,
                                    .pingPong = true});
        }
    });
}

}  // namespace tovira::content
