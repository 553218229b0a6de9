/*
 * Builds a flat ring that spreads over the water and a puff of spray just above it, both children
 * of a root that removes itself after half a second. The template is kept in the content cache, so
 * later calls reuse the same builder.
 */
#include "content/effects/SwallowSplash.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "game/screens/AutoDestroy.h"

namespace tovira::content {

using engine::Color;
using glm::vec3;

engine::Template SwallowSplash::Template() {
    return ContentCache::KeptTemplate("SwallowSplash", [](engine::SceneObject& root) {
        // This has to outlast both ripples, 0.45 s for the ring and 0.4 s for the spray; a shorter
        // time would cut off their fade.
        root.AddComponent<AutoDestroy>().time = 0.5f;
        engine::SceneObject& ring = SceneKit::Child(root, "Ring", {}, {-90, 0, 0});
        SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(1, 1, 1, 0.9f), false,
                            engine::SpriteRenderer::Facing::Plane);
        SceneKit::AddRipple(ring, {.fromScale = vec3(0.2f),
                                   .toScale = vec3(1.1f),
                                   .fromAlpha = 0.9f,
                                   .toAlpha = 0.0f,
                                   .time = 0.45f});
        engine::SceneObject& spray = SceneKit::Child(root, "Spray", {0, 0.15f, 0});
        SceneKit::AddSprite(spray, EffectSprites::Smoke(), Color(0.9f, 0.95f, 1.0f, 0.7f));
        SceneKit::AddRipple(spray, {.fromScale = vec3(0.2f),
                                    .toScale = vec3(0.7f),
                                    .fromAlpha = 0.7f,
                                    .toAlpha = 0.0f,
                                    .time = 0.4f});
    });
}

}  // namespace tovira::content
