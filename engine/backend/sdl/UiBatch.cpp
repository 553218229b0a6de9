#include "engine/backend/sdl/UiBatch.h"

namespace engine {
namespace {

// About a 64-pixel square: a button's icon, a digit, a coin.
constexpr float SmallQuadPixels = 64.0f * 64.0f;

}  // namespace

void UiBatch::Add(const Quad& q) {
    quads_.push_back(q);
    const glm::vec2 uv[4] = {{q.uvRect.x, q.uvRect.y},
                             {q.uvRect.x + q.uvRect.z, q.uvRect.y},
                             {q.uvRect.x + q.uvRect.z, q.uvRect.y + q.uvRect.w},
                             {q.uvRect.x, q.uvRect.y + q.uvRect.w}};
    const glm::vec3 shape{q.radius, static_cast<float>(q.shape), static_cast<float>(q.source)};
    for (std::size_t i = 0; i < 4; ++i)
        vertices_.push_back(
            {q.corners[i], uv[i], q.color, glm::vec4(q.local[i], q.halfSize), shape, q.outline});
    // Glyphs use the atlas on its own unit, so they join any run of the glyphs' shader; a run
    // of glyphs alone has no texture yet (0) and takes the next one that comes. A small quad
    // joins any run whose shader can draw it (the glyphs' draws all, the shapes' plain ones
    // too), as another draw would cost more than its few pixels; a large one only a run of its
    // own shader.
    const Program program = q.source == Source::Atlas     ? Program::Glyphs
                            : q.shape != Shape::Rectangle ? Program::Shaped
                                                          : Program::Plain;
    const auto quad = static_cast<std::uint32_t>(vertices_.size() / 4 - 1);
    if (!runs_.empty()) {
        Run& last = runs_.back();
        const bool small = 4.0f * q.halfSize.x * q.halfSize.y <= SmallQuadPixels;
        const bool drawable = last.program == program || (small && last.program > program);
        if (drawable && (q.source == Source::Atlas || last.texture == q.texture || last.texture == 0)) {
            if (q.source == Source::Texture) last.texture = q.texture;
            ++last.quadCount;
            return;
        }
    }
    runs_.push_back({q.source == Source::Atlas ? 0u : q.texture, quad, 1, program});
}

}  // namespace engine
