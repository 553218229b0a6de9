#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The coins that fly to the coin counter. Each carries the `TweenMove` the display runs and a
/// `CoinItem` (the big one's pointing at its count), and removes itself when it has landed.
class CoinTemplates {
public:
    /// A small coin from a pick-up on the course: a quick flight.
    static constexpr float SmallFlight = 0.55f;
    /// The boss's or the doubling's big coin, with the count it brings on it; it lands well
    /// before the doubling leaves the screen (4 seconds after it is sent).
    static constexpr float BigFlight = 1.3f;
    static constexpr float BigDelay = 0.4f;

    static engine::Template SmallCoin();
    static engine::Template BigCoin();
    /// The flash on the coin counter as a coin is picked up; removes itself.
    static engine::Template PickupFlash();
};

}  // namespace tovira::content
