#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// What is left where the ship rammed a rock or a ship: an explosion with splinters, a splash
/// ring on the water and a puff of smoke. Each copy removes itself.
class WreckEffect {
public:
    static engine::Template Template();
};

}  // namespace tovira::content
