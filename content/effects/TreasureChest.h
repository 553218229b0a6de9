#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The boss's treasure where it sank: an open chest heaped with gold, glowing and turning
/// slowly, with sparkles. The player controller scales it for each boss and removes it.
class TreasureChest {
public:
    static engine::Template Template();
};

}  // namespace tovira::content
