#pragma once

#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace tovira::content {

/// The ten digit sprites of the counters over ships and rocks: bold white figures with a dark
/// outline, drawn into one texture, so that a counter's tint colours the figure and the
/// outline keeps it readable on any sea.
class DigitSprites {
public:
    static constexpr int CellWidth = 64;
    static constexpr int CellHeight = 80;
    /// A digit is 0.8 units wide at scale 1.
    static constexpr float PixelsPerUnit = 80.0f;

    /// Index = digit. Made once per run.
    static std::vector<std::shared_ptr<engine::Sprite>> Get();
    static std::shared_ptr<engine::Texture> Texture();
};

}  // namespace tovira::content
