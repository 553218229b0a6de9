#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace engine {
class Scene;
}

namespace tovira::content {

/// The renderer's test scene (`--scene test`), every kind of drawing at once: a lit box in fog
/// over a scrolling sea under a sky gradient, a billboard, and a canvas with the stage caption,
/// the game-over caption and a button. Arrow keys (or A/D, W/S) or a drag move the box; the
/// button changes its colour.
void BuildTestScene(engine::Scene& scene);

/// A tiling sea texture of crossing wave crests, `size` pixels square.
std::shared_ptr<engine::Texture> MakeWaveTexture(int size);
/// A soft round glow, white in the middle and fading to clear at the edge.
std::shared_ptr<engine::Texture> MakeGlowTexture(int size);

}  // namespace tovira::content
