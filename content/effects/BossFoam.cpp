/*
 * Builds a flat foam patch and three looping rings as children of one hidden root, so moving and
 * showing the root carries the whole effect.
 */
#include "content/effects/BossFoam.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/SceneKit.h"

namespace tovira::content {

using engine::Color;
using glm::vec3;

engine::SceneObject& BossFoam::Build(engine::SceneObject& parent) {
    engine::SceneObject& root = SceneKit::Child(parent, "FoamEffect", {0, 0.03f, 0});
    const auto flat = engine::SpriteRenderer::Facing::Plane;
    engine::SceneObject& patch = SceneKit::Child(root, "Patch", {}, {-90, 0, 0}, vec3(3.0f));
    SceneKit::AddSprite(patch, EffectSprites::Smoke(), Color(1, 1, 1, 0.7f), false, flat);
    for (int i = 0; i < 3; ++i) {
        // Each ring lies 0.01 above the one before, and the first 0.01 above the patch, so no two
        // of the flat sprites share a plane.
        engine::SceneObject& ring = SceneKit::Child(root, "Ring", {0, 0.01f * (i + 1), 0}, {-90, 0, 0});
        SceneKit::AddSprite(ring, EffectSprites::Ring(), Color(1, 1, 1, 1), false, flat);
        // Delays of 0, 0.8 and 1.6 split the 2.4-second cycle into thirds, so the rings follow one
        // another evenly.
        SceneKit::AddRipple(ring, {.fromScale = vec3(0.8f),
                                   .toScale = vec3(5.0f),
                                   .fromAlpha = 0.8f,
                                   .toAlpha = 0.0f,
                                   .time = 2.4f,
                                   .firstDelay = 0.8f * i,
                                   .ease = engine::Ease::Type::EaseOutSine,
                                   .loop = true});
    }
    root.SetActive(false);
    return root;
}

}  // namespace tovira::content
