/*
 * Makes a template whose build function gives each copy one fading flash and seven sparks thrown
 * out in a circle, all timed to end before the copy removes itself.
 */
#include "content/effects/HitEffect.h"

#include <cmath>

#include "content/effects/EffectSprites.h"
#include "content/kit/SceneKit.h"
#include "game/screens/AutoDestroy.h"

namespace tovira::content {

using engine::Color;
using engine::Ease;
using glm::vec3;

engine::Template HitEffect::Template() {
    return engine::Template("HitEffect", [](engine::SceneObject& root) {
        // This must outlast the flash at 0.45 seconds and the sparks at 0.35, or they are cut off.
        root.AddComponent<AutoDestroy>().time = 0.5f;
        engine::SceneObject& flash = SceneKit::Child(root, "Flash");
        SceneKit::AddSprite(flash, EffectSprites::Glow(), Color(1.0f, 0.85f, 0.5f, 1.0f), true).sortingOrder =
            3;
        SceneKit::AddRipple(flash, {.fromScale = vec3(0.5f),
                                    .toScale = vec3(2.0f),
                                    .fromAlpha = 1.0f,
                                    .toAlpha = 0.0f,
                                    .time = 0.45f});
        constexpr int Sparks = 7;
        for (int i = 0; i < Sparks; ++i) {
            const float a = 6.2831853f * (i + 0.3f) / Sparks;
            // Sparks land 0.75 out and between 0.35 and 0.8 up; the first, at a = 0.27, ends near
            // (0.72, 0.55, 0.20).
            const vec3 to(std::cos(a) * 0.75f, 0.35f + 0.45f * std::abs(std::sin(a * 1.7f)),
                          std::sin(a) * 0.75f);
            engine::SceneObject& spark = SceneKit::Child(root, "Spark", {}, {}, vec3(0.28f));
            SceneKit::AddSprite(spark, EffectSprites::Spark(), Color(1.0f, 0.9f, 0.35f, 1.0f), true)
                .sortingOrder = 4;
            SceneKit::AddMove(spark, vec3(0.0f), to, 0.35f, Ease::Type::EaseOutQuad);
        }
    });
}

}  // namespace tovira::content
