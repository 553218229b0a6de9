/*
 * Takes one ad from creation through loading, retries and showing to a reported result. Init makes
 * the ad and hands the service callbacks that go through a Ref to this component. Load sets
 * isLoading, the loaded and failure callbacks clear it, and ShowRoutine polls it frame by frame
 * before it shows the ad or reports an error. Init must come first: without an ad, Load does
 * nothing and a show ends in Error.
 */
#include "game/online/AdUnit.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/time/Time.h"

namespace tovira {

void AdUnit::Init(const std::string& id, engine::Ref<engine::SceneObject> msg) {
    Remove();
    unitId = id;
    loadingMsg = msg;
    engine::Ref<AdUnit> self(this);
    services::Advertising::Notices notices;
    notices.loaded = [self] {
        if (auto* u = self.Get()) u->isLoading = false;
    };
    notices.failedToLoad = [self](const std::string& error) {
        if (auto* u = self.Get()) u->OnFailedToLoad(error);
    };
    notices.opening = [self] {
        if (auto* u = self.Get()) u->Report(AdManager::ActionResult::Show);
    };
    notices.failedToShow = [self](const std::string& error) {
        if (auto* u = self.Get()) {
            engine::Log::Warning(std::string(u->kind) + ": " + u->unitId + " could not be shown (" + error +
                                 ")");
            u->Report(AdManager::ActionResult::Error);
        }
    };
    notices.closed = [self] {
        if (auto* u = self.Get()) u->OnClosed();
    };
    if (format == services::Advertising::Format::Rewarded)
        notices.earnedReward = [self] {
            if (auto* u = self.Get()) u->OnEarnedReward();
        };
    ad = services::Advertising::Instance().CreateAd(format, unitId, std::move(notices));
}

void AdUnit::Remove() {
    if (!ad) return;
    services::Advertising::Instance().DestroyAd(*ad);
    ad.reset();
}

void AdUnit::Load() {
    if (!ad) return;
    if (services::Advertising::Instance().IsLoaded(*ad)) {
        isLoading = false;
    } else if (!isLoading) {
        isLoading = true;
        services::Advertising::Instance().Load(*ad);
    }
}

// Clearing isLoading comes before Load, which skips its request while the flag is set. With a
// MaxRetryCount of 2, failures one and two load again and the third is logged.
void AdUnit::OnFailedToLoad(const std::string& error) {
    ++retryCount;
    isLoading = false;
    if (retryCount <= AdManager::MaxRetryCount) {
        Load();
    } else {
        engine::Log::Info(std::string(kind) + ": " + unitId + " did not load (" + error +
                          "); no more retries");
    }
}

void AdUnit::Show(AdManager::Callback callback) {
    adAction = std::move(callback);
    retryCount = 0;
    OnShowRequested();
    // Load runs before the routine starts, so isLoading already tells ShowRoutine whether there is
    // anything to wait for.
    Load();
    StartRoutine(ShowRoutine());
}

engine::Routine AdUnit::ShowRoutine() {
    const double start = engine::Time::RealTime();
    if (auto* msg = loadingMsg.Get()) msg->SetActive(true);
    while (isLoading) {
        co_await engine::NextFrame();
        if (engine::Time::RealTime() - start > limitTime) {
            retryCount = AdManager::MaxRetryCount + 1;  // a late failure does not retry
            isLoading = false;
        }
    }
    if (auto* msg = loadingMsg.Get()) msg->SetActive(false);
    // Checked again because the wait can also end by timeout or after the last failed retry, and
    // Remove may have run meanwhile.
    if (ad && services::Advertising::Instance().IsLoaded(*ad))
        services::Advertising::Instance().Show(*ad);
    else
        Report(AdManager::ActionResult::Error);
}

void AdUnit::Report(AdManager::ActionResult result) {
    engine::Trace::Write("ad", {{"unit", unitId}, {"result", AdManager::ResultName(result)}});
    if (adAction) adAction(result);
}

}  // namespace tovira
