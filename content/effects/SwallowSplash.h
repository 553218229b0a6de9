#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The little splash where an enemy ship runs over an item and swallows it; it removes itself.
class SwallowSplash {
public:
    static engine::Template Template();
};

}  // namespace tovira::content
