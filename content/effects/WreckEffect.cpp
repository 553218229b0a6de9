/*
 * Builds a one-second crash burst from layered sprites and a handful of flying planks. A fireball,
 * a brighter core, a water ring and rising smoke run their own ripples side by side, all started
 * together, and the timer on the root ends them as one. The planks share a cached mesh and differ
 * in direction and spin.
 */
#include "content/effects/WreckEffect.h"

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

engine::Template WreckEffect::Template() {
    return engine::Template("EnemyCrashEffect", [](engine::SceneObject& root) {
        // This has to stay above the longest animation below, 0.9 s for the fireball and smoke, or
        // they would vanish before fading out.
        root.AddComponent<AutoDestroy>().time = 1.0f;
        engine::SceneObject& fire = SceneKit::Child(root, "Fireball", {0, 0.3f, 0});
        SceneKit::AddSprite(fire, EffectSprites::Glow(), Color(1.0f, 0.6f, 0.2f, 1.0f), true).sortingOrder =
            3;
        SceneKit::AddRipple(fire, {.fromScale = vec3(1.0f),
                                   .toScale = vec3(3.6f),
                                   .fromAlpha = 1.0f,
                                   .toAlpha = 0.0f,
                                   .time = 0.9f,
                                   .ease = Ease::Type::EaseOutCubic});
        // The core burns out in 0.3 s, a third of the fireball's time. Sorting order 4 puts it
        // over the fireball at 3, which in turn covers the smoke at 2.
        engine::SceneObject& core = SceneKit::Child(root, "Core", {0, 0.2f, 0});
        SceneKit::AddSprite(core, EffectSprites::Glow(), Color(1.0f, 1.0f, 0.8f, 1.0f), true).sortingOrder =
            4;
        SceneKit::AddRipple(core, {.fromScale = vec3(0.6f),
                                   .toScale = vec3(1.6f),
                                   .fromAlpha = 1.0f,
                                   .toAlpha = 0.0f,
                                   .time = 0.3f});

        // Raised 0.03 and turned to lie flat, the ring stays clear of the water plane at y = 0.
        engine::SceneObject& ring = SceneKit::Child(root, "Splash", {0, 0.03f, 0}, {-90, 0, 0});
        SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(1, 1, 1, 1), false,
                            engine::SpriteRenderer::Facing::Plane);
        SceneKit::AddRipple(ring, {.fromScale = vec3(0.4f),
                                   .toScale = vec3(2.8f),
                                   .fromAlpha = 0.9f,
                                   .toAlpha = 0.0f,
                                   .time = 0.8f});

        engine::SceneObject& smoke = SceneKit::Child(root, "Smoke");
        SceneKit::AddSprite(smoke, EffectSprites::Smoke(), Color(0.3f, 0.28f, 0.3f, 0.8f)).sortingOrder = 2;
        // The climb and the ripple below both last 0.9 s, so the smoke is fully faded when it
        // stops rising.
        SceneKit::AddMove(smoke, {0, 0.3f, 0}, {0, 1.4f, 0}, 0.9f, Ease::Type::EaseOutQuad);
        SceneKit::AddRipple(smoke, {.fromScale = vec3(0.5f),
                                    .toScale = vec3(1.8f),
                                    .fromAlpha = 0.8f,
                                    .toAlpha = 0.0f,
                                    .time = 0.9f});

        // Splinters: small tumbling planks thrown up and out.
        auto plank = ContentCache::Get<engine::Mesh>("mesh/splinter", [] {
            return engine::MeshBuilder()
                .Box({0.16f, 0.04f, 0.06f}, engine::Rgb(140, 90, 50))
                .Build("splinter");
        });
        constexpr int Splinters = 6;
        for (int i = 0; i < Splinters; ++i) {
            // The planks leave at even steps of 60 degrees. For i = 1 the end point is about x
            // 0.55, y 1.2, z 0.95; odd planks fly 0.3 higher than even ones.
            const float a = 6.2831853f * i / Splinters;
            engine::SceneObject& s = SceneKit::Child(root, "Splinter");
            SceneKit::AddMesh(s, plank, SceneKit::VertexColourMaterial());
            SceneKit::AddMove(s, {0, 0.2f, 0},
                              {std::cos(a) * 1.1f, 0.9f + 0.3f * (i % 2), std::sin(a) * 1.1f}, 0.7f,
                              Ease::Type::EaseOutCubic);
            // Speeds depend on the index so that neighbours tumble differently: plank 0 gets 9, 6,
            // 0 and plank 5 gets 14, 6, 8.
            s.AddComponent<RollAnimation>().rollSpeed = {9.0f + i, 6.0f, 4.0f * (i % 3)};
        }
    });
}

}  // namespace tovira::content
