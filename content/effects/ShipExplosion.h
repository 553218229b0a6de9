#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// An enemy ship blowing up and going down: a fireball with a second burst, a column of black
/// smoke, planks and a mast thrown up, a broken dark hull that rolls over and sinks, and the
/// splash ring where it went. Each copy removes itself when it has played.
class ShipExplosion {
public:
    static engine::Template Template();
    static constexpr float Duration = 1.6f;
};

}  // namespace tovira::content
