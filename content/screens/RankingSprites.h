#pragma once

#include <memory>

#include "engine/render/Sprite.h"

namespace tovira::content {

/// The pictures of the ranking screen, drawn once per run.
class RankingSprites {
public:
    /// Medals for places 1, 2 and 3.
    static std::shared_ptr<engine::Sprite> Medal(int place);
    /// The hint beside a name that has not been entered yet.
    static std::shared_ptr<engine::Sprite> Pencil();
    /// A page arrow pointing right; the left one is drawn mirrored.
    static std::shared_ptr<engine::Sprite> Arrow(bool right);
};

}  // namespace tovira::content
