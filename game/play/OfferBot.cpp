/*
 * On each update it first lifts the press of the update before, then looks at one situation in a
 * fixed order: a full-screen house ad, its own pause, an open dialog and last the pause it may
 * start. The earlier ones return, so the later ones wait for them. `untilNextTap` keeps presses
 * apart across all of them.
 */
#include "game/play/OfferBot.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/play/PlayerController.h"
#include "game/screens/DialogBase.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/HouseAds.h"

namespace tovira {

// When the widget has no place on screen nothing is pressed and false comes back, so callers
// change their flags and counts only after a real press and try again on a later update.
bool OfferBot::Tap(const std::string& widget) {
    std::optional<glm::vec2> at = engine::EventSystem::Of(GetScene()).ScreenCentreOf(widget);
    if (!at) return false;
    engine::Input::FeedPointerDown(*at);
    heldAt = at;
    untilNextTap = tapInterval;
    return true;
}

void OfferBot::OnUpdate() {
    if (heldAt) {
        engine::Input::FeedPointerUp(*heldAt);
        heldAt.reset();
    }
    const float dt = engine::Time::RealFrameTime();
    untilNextTap -= dt;

    // A house ad on screen: watch a video to its end, close an interstitial after a moment.
    auto* surface = dynamic_cast<services::HouseAdSurface*>(&services::Advertising::Instance());
    const services::HouseAdView view = surface ? surface->View() : services::HouseAdView{};
    if (view.fullScreen) {
        errorsInARow = 0;
        if (view.fullScreen->format == services::Advertising::Format::Interstitial) {
            interstitialShown += dt;
            if (interstitialShown >= interstitialFor && untilNextTap <= 0.0f) Tap("HouseAdClose");
        }
        return;
    }
    interstitialShown = 0.0f;

    PlayerController* player = PlayerController::Instance();
    if (pausing) {
        paused += dt;
        if (paused >= pauseFor && untilNextTap <= 0.0f && Tap("PauseResume")) pausing = false;
        return;
    }
    DialogBase* dialog = DialogBase::Topmost();
    const std::string name = dialog ? dialog->Owner().Name() : std::string();
    // The reading time starts again whenever the topmost dialog's name changes, including to none.
    if (name != seenDialog) {
        seenDialog = name;
        seenFor = 0.0f;
    }
    seenFor += dt;
    if (untilNextTap > 0.0f) return;
    if (dialog) {
        // A player reads the offer first.
        if (seenFor < readFor) return;
        // After three failed videos in a row a player gives up on the offer.
        const bool decline = declineOffers || errorsInARow >= 3;
        if (name == "ContinueDialog" && Tap(decline ? "ContinueNo" : "ContinueYes")) {
            // Starting from 0 again gives the next offer its own three failed videos.
            if (decline) errorsInARow = 0;
        } else if (name == "GameoverDialog" && Tap(decline ? "DoubleNo" : "DoubleYes")) {
            if (decline) errorsInARow = 0;
        } else if (name == "ErrorDialog" && Tap("ErrorRetry")) {
            ++errorsInARow;
        }
        return;
    }
    // Time spent sliding between lanes is not counted, as the status is not `Running` then.
    if (pauseOnce && !hasPaused && player && player->GetStatus() == PlayerController::Status::Running &&
        !player->IsPause()) {
        sailed += dt;
        if (sailed >= pauseAfter && Tap("PauseButton")) {
            hasPaused = true;
            pausing = true;
            paused = 0.0f;
        }
    }
}

}  // namespace tovira
