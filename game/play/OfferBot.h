#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace tovira {

/// The bot's hand at the end of a play and over advertisements: it takes the continue and
/// coin-doubling offers (or declines them with `declineOffers`), retries after an
/// advertisement error (and declines after three in a row), watches rewarded videos to their end, closes
/// interstitials after a moment, and with `pauseOnce` pauses the first play once and resumes it. Presses go
/// to the centre of the named widget, as a player's would; its clocks are real time, so they run while the
/// game clock is stopped.
class OfferBot : public engine::Component {
public:
    bool declineOffers = false;
    bool pauseOnce = false;
    /// Seconds of sailing in the first play before the pause, and of the pause itself.
    float pauseAfter = 20.0f;
    float pauseFor = 3.0f;
    /// How long an interstitial stays before the bot closes it.
    float interstitialFor = 2.0f;
    float tapInterval = 0.5f;
    /// How long a dialog is read before its button is pressed.
    float readFor = 1.0f;

    bool HasPaused() const { return hasPaused; }

protected:
    void OnUpdate() override;

private:
    bool Tap(const std::string& widget);

    std::optional<glm::vec2> heldAt;
    float untilNextTap = 0.0f;
    float interstitialShown = 0.0f;
    std::string seenDialog;
    float seenFor = 0.0f;
    float sailed = 0.0f;
    float paused = 0.0f;
    int errorsInARow = 0;
    bool hasPaused = false;
    bool pausing = false;
};

}  // namespace tovira
