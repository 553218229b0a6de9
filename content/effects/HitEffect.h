#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The burst where the player's ship takes a hit: a hot flash and sparks flying off. Each copy
/// removes itself when it has burnt out.
class HitEffect {
public:
    static engine::Template Template();
};

}  // namespace tovira::content
