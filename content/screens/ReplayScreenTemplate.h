#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The watched play: the play screen built from the downloaded record in `WatchedPlay::Next()`
/// (its ship, items and seeds, its actions at their ticks), with a strip naming whose play it is,
/// the keys that hold it and set its speed, and a Back button. A record this game cannot play
/// shows why instead, with the same Back.
class ReplayScreenTemplate {
public:
    static constexpr const char* Name = "ReplayScreen";
    static engine::Template Template();
};

}  // namespace tovira::content
