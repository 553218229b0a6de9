#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace tovira {

/// Plays the whole game as a player would, through the same presses a player makes: on the
/// title it taps Start (and, with `shop`, first walks to the next ship and buys it when the
/// coins allow, and picks the items once every ship is owned), skips the coin count, closes an update notice,
/// and hands each play to a `PlayBot`. Taps go to the centre of the named widget, pressed in one frame and
/// released in the next.
class TitleBot : public engine::Component {
public:
    bool shop = false;
    /// Passed to the `OfferBot` it brings along: decline the offers, pause once.
    bool declineOffers = false;
    bool pauseOnce = false;
    /// Seconds between two taps, as a player's hand needs.
    float tapInterval = 0.4f;

    int Taps() const { return taps; }

protected:
    void OnUpdate() override;

private:
    bool Tap(const std::string& widget);
    void OnTitle();

    float untilNextTap = 0.5f;
    std::optional<glm::vec2> heldAt;
    int taps = 0;
};

}  // namespace tovira
