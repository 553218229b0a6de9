/*
 * Loads and shows one interstitial ad, passing each outcome to the callback given to `Show`.
 * `Init` creates the ad and its notices but loads nothing; `Show` requests a load if needed and
 * starts a routine that waits for it. The notices and that routine meet in `isLoading`, which the
 * loaded and failed notices clear to end the wait.
 */
#include "game/online/AdInterstitial.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/time/Time.h"

namespace tovira {

void AdInterstitial::Init(const std::string& id, engine::Ref<engine::SceneObject> msg) {
    Remove();
    unitId = id;
    loadingMsg = msg;
    // The notices hold a `Ref` and check it, so one arriving after this component is gone does
    // nothing.
    engine::Ref<AdInterstitial> self(this);
    services::Advertising::Notices notices;
    notices.loaded = [self] {
        if (auto* u = self.Get()) u->OnLoaded();
    };
    notices.failedToLoad = [self](const std::string& error) {
        if (auto* u = self.Get()) u->OnFailedToLoad(error);
    };
    notices.opening = [self] {
        if (auto* u = self.Get()) u->Report(AdManager::ActionResult::Show);
    };
    notices.failedToShow = [self](const std::string& error) {
        if (auto* u = self.Get()) {
            engine::Log::Warning("AdInterstitial: " + u->unitId + " could not be shown (" + error + ")");
            u->Report(AdManager::ActionResult::Error);
        }
    };
    notices.closed = [self] {
        if (auto* u = self.Get()) {
            u->Report(AdManager::ActionResult::Close);
            // Loads again at once, so that the next `Show` may not have to wait.
            u->Load();
        }
    };
    interstitialAd = services::Advertising::Instance().CreateAd(services::Advertising::Format::Interstitial,
                                                                unitId, std::move(notices));
}

void AdInterstitial::Remove() {
    if (!interstitialAd) return;
    services::Advertising::Instance().DestroyAd(*interstitialAd);
    interstitialAd.reset();
}

void AdInterstitial::Load() {
    if (!interstitialAd) return;
    if (services::Advertising::Instance().IsLoaded(*interstitialAd)) {
        isLoading = false;
    } else if (!isLoading) {
        isLoading = true;
        services::Advertising::Instance().Load(*interstitialAd);
    }
}

void AdInterstitial::OnFailedToLoad(const std::string& error) {
    ++retryCount;
    // Must be cleared before `Load`, which requests nothing while a load is marked as running.
    isLoading = false;
    if (retryCount <= AdManager::MaxRetryCount) {
        Load();
    } else {
        engine::Log::Info("AdInterstitial: " + unitId + " did not load (" + error + "); no more retries");
    }
}

void AdInterstitial::Show(AdManager::Callback callback) {
    adAction = std::move(callback);
    retryCount = 0;
    Load();
    StartRoutine(ShowRoutine());
}

engine::Routine AdInterstitial::ShowRoutine() {
    const double start = engine::Time::RealTime();
    if (auto* msg = loadingMsg.Get()) msg->SetActive(true);
    while (isLoading) {
        co_await engine::NextFrame();
        if (engine::Time::RealTime() - start > LimitTime) {
            // A failure after the time limit raises the count further past the maximum, so
            // `OnFailedToLoad` only logs it.
            retryCount = AdManager::MaxRetryCount + 1;  // a late failure does not retry
            isLoading = false;
        }
    }
    if (auto* msg = loadingMsg.Get()) msg->SetActive(false);
    // `isLoading` is false after success, failure and timeout alike, so the service is asked
    // whether there is an ad to show.
    if (interstitialAd && services::Advertising::Instance().IsLoaded(*interstitialAd))
        services::Advertising::Instance().Show(*interstitialAd);
    else
        Report(AdManager::ActionResult::Error);
}

void AdInterstitial::Report(AdManager::ActionResult result) {
    engine::Trace::Write("ad", {{"unit", unitId}, {"result", AdManager::ResultName(result)}});
    // The callback is kept after the call because one showing can report both `Show` and `Close`.
    if (adAction) adAction(result);
}

}  // namespace tovira
