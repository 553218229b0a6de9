#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace tovira::content {

/// The sea's surface pattern: a light, seamlessly tiling picture of wave bands and crest lines
/// that each world's sea material tints. The bands run across the course, so that scrolling
/// the texture along it reads as sailing forward.
class SeaTexture {
public:
    static constexpr int Size = 256;
    /// The calm pattern (morning, noon, sunset, night) and a choppier one (storm).
    static std::shared_ptr<engine::Texture> Calm();
    static std::shared_ptr<engine::Texture> Rough();
};

}  // namespace tovira::content
