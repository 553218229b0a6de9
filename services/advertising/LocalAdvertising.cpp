/*
 * Plays an ad network from the game's own promotions, timed by a clock. Load, Show and
 * CreateBanner record times and start a tick that is dispatched again as long as something is
 * pending; Tick turns elapsed times into loaded, failed or rewarded ads. At most one full-screen
 * ad is up at a time, held in `showing_`, which View reads for drawing and PressClose clears.
 * Notices are dispatched rather than called directly, so handlers may call back into the service.
 */
#include "services/advertising/LocalAdvertising.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/time/Time.h"

namespace tovira::services {

// An empty `clock` means the engine's real time. The fallback promotion keeps the list non-empty,
// which NextPromotion relies on for its modulo.
LocalAdvertising::LocalAdvertising(HouseAdConfig config, Mode mode, Clock clock)
    : config_(std::move(config)),
      mode_(mode),
      clock_(clock ? std::move(clock) : Clock([] { return engine::Time::RealTime(); })),
      self_(std::make_shared<LocalAdvertising*>(this)) {
    if (config_.promotions.empty()) config_.promotions.push_back({"Tovira", "Set sail again!", "#1e5aa0"});
}

// Dispatched work holds its own copy of `self_`, so the shared cell outlives this object; the null
// in it tells that work to do nothing.
LocalAdvertising::~LocalAdvertising() { *self_ = nullptr; }

void LocalAdvertising::Initialize(Completion<InitResult> done) {
    CompleteOnMainThread(std::move(done), InitResult{true, ""});
}

// Goes round the list with one counter for ads and banners together: with 3 promotions the picks
// are 0, 1, 2, 0.
const Promotion& LocalAdvertising::NextPromotion() {
    const Promotion& p = config_.promotions[nextPromotion_ % config_.promotions.size()];
    ++nextPromotion_;
    return p;
}

// The ad is looked up when the call runs, so notices still queued for a destroyed ad are dropped.
// Ids are never reused, so they cannot reach a newer ad either.
void LocalAdvertising::Notify(AdId id, std::function<void(const Notices&)> call) {
    engine::Application::Dispatch([self = self_, id, call = std::move(call)] {
        LocalAdvertising* ads = *self;
        if (!ads) return;
        auto it = ads->ads_.find(id);
        if (it == ads->ads_.end()) return;
        // A copy: the notice may destroy the ad object.
        const Notices notices = it->second.notices;
        call(notices);
    });
}

Advertising::AdId LocalAdvertising::CreateAd(Format format, const std::string& unitId, Notices notices) {
    const AdId id = ++lastId_;
    Ad& ad = ads_[id];
    ad.format = format;
    ad.unitId = unitId;
    ad.notices = std::move(notices);
    return id;
}

void LocalAdvertising::Load(AdId id) {
    auto it = ads_.find(id);
    // A repeated request neither restarts a running load nor replaces an ad that is ready.
    if (it == ads_.end() || it->second.loaded || it->second.loadsAt) return;
    const double wait = mode_ == Mode::Slow ? config_.slowLoadSeconds : config_.loadSeconds;
    it->second.loadsAt = Now() + wait;
    KeepTicking();
}

bool LocalAdvertising::IsLoaded(AdId id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && it->second.loaded;
}

void LocalAdvertising::Show(AdId id) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& ad = it->second;
    // Refused before `loaded` is cleared, so an ad turned away because another is on screen can
    // still be shown later.
    if (!ad.loaded || showing_) {
        const std::string why = !ad.loaded ? "no ad is loaded for " + ad.unitId : "another ad is on screen";
        Notify(id, [why](const Notices& n) {
            if (n.failedToShow) n.failedToShow(why);
        });
        return;
    }
    ad.loaded = false;
    // Copies what the screen needs, so drawing does not depend on the entry in `ads_`.
    showing_ = Showing{id, ad.format, ad.unitId, ad.promotion, Now(), false};
    engine::Log::Info("HouseAds: showing " +
                      std::string(ad.format == Format::Rewarded ? "rewarded video" : "interstitial") + " " +
                      ad.unitId + " \"" + ad.promotion.title + "\"" +
                      (childDirected_ ? " (child-directed)" : ""));
    Notify(id, [](const Notices& n) {
        if (n.opening) n.opening();
    });
    KeepTicking();
}

void LocalAdvertising::DestroyAd(AdId id) {
    ads_.erase(id);
    if (showing_ && showing_->id == id) showing_.reset();
}

Advertising::BannerId LocalAdvertising::CreateBanner(const std::string& unitId) {
    const BannerId id = ++lastId_;
    // Banners use `loadSeconds` even in slow mode.
    banners_[id] = Banner{unitId, Now() + config_.loadSeconds, NextPromotion()};
    KeepTicking();
    return id;
}

void LocalAdvertising::DestroyBanner(BannerId id) { banners_.erase(id); }

HouseAdView LocalAdvertising::View() const {
    HouseAdView view;
    if (showing_) {
        HouseAdView::FullScreen f;
        f.format = showing_->format;
        f.unitId = showing_->unitId;
        f.promotion = showing_->promotion;
        f.rewardEarned = showing_->earned;
        // Shown at 100.0 with 5 seconds to run, the ad has 1.8 left at 103.2. The clamp covers the
        // moment between the end and the tick that notices it.
        if (f.format == Format::Rewarded && !f.rewardEarned)
            f.secondsLeft = std::max(0.0, showing_->shownAt + config_.rewardSeconds - Now());
        view.fullScreen = f;
    }
    // A failing network never fills a banner; the newest loaded one is what shows.
    if (mode_ != Mode::Fail)
        for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
            if (Now() >= it->second.loadsAt) {
                view.banner = it->second.promotion;
                break;
            }
    return view;
}

// Closing a rewarded video early sends `closed` alone, without a reward. `showing_` is cleared
// first, so the handler can show the next ad.
void LocalAdvertising::PressClose() {
    if (!showing_) return;
    const AdId id = showing_->id;
    showing_.reset();
    Notify(id, [](const Notices& n) {
        if (n.closed) n.closed();
    });
}

void LocalAdvertising::KeepTicking() {
    if (ticking_) return;
    ticking_ = true;
    engine::Application::Dispatch([self = self_] {
        if (LocalAdvertising* ads = *self) {
            // Cleared before Tick, or the KeepTicking at its end would return at once and the
            // ticking would stop.
            ads->ticking_ = false;
            ads->Tick();
        }
    });
}

void LocalAdvertising::Tick() {
    const double now = Now();
    bool waiting = false;
    // Notify only queues, so no handler can add or erase ads during this loop. With a load due at
    // 100.5, a tick at 100.4 keeps waiting and one at 100.6 settles it.
    for (auto& [id, ad] : ads_) {
        if (!ad.loadsAt) continue;
        if (now < *ad.loadsAt) {
            waiting = true;
            continue;
        }
        ad.loadsAt.reset();
        if (mode_ == Mode::Fail) {
            Notify(id, [](const Notices& n) {
                if (n.failedToLoad)
                    n.failedToLoad("the house-ad service is set to fail every load (--ads fail)");
            });
        } else {
            ad.loaded = true;
            ad.promotion = NextPromotion();
            Notify(id, [](const Notices& n) {
                if (n.loaded) n.loaded();
            });
        }
    }
    if (showing_ && showing_->format == Format::Rewarded && !showing_->earned) {
        if (now >= showing_->shownAt + config_.rewardSeconds) {
            // The video has run to its end: the reward, then the panel closes by itself.
            const AdId id = showing_->id;
            showing_.reset();
            // Both notices go in one call on the same copy, so `closed` still arrives if the
            // reward handler destroys the ad.
            Notify(id, [](const Notices& n) {
                if (n.earnedReward) n.earnedReward();
                if (n.closed) n.closed();
            });
        } else {
            waiting = true;
        }
    }
    // Banners send no notices; waiting for them just keeps the ticks going until they are due.
    for (const auto& [id, banner] : banners_)
        if (now < banner.loadsAt) waiting = true;
    if (waiting) KeepTicking();
}

}  // namespace tovira::services
