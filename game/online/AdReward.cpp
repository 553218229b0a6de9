/*
 * Takes one rewarded video through loading, showing and reporting. Init creates the ad and binds
 * the service's notices, which drive the shared flags: ShowRoutine polls isLoading, while
 * isUserEarnedReward and isRewardResultWait settle the final result. Show resets the result flags
 * and the retry count, asks for a load and leaves the rest to the routine; after a result the next
 * video is requested. Init has to come first, since without an ad Load does nothing and Show ends
 * in Error.
 */
#include "game/online/AdReward.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/time/Time.h"

namespace tovira {
namespace {

void Debug(const std::string& msg) {
    if (AdManager* m = AdManager::Instance()) m->ShowDebugString(msg);
}

}  // namespace

void AdReward::Init(const std::string& id, engine::Ref<engine::SceneObject> msg) {
    Remove();
    unitId = id;
    loadingMsg = msg;
    engine::Ref<AdReward> self(this);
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
            engine::Log::Warning("AdReward: " + u->unitId + " could not be shown (" + error + ")");
            u->Report(AdManager::ActionResult::Error);
        }
    };
    notices.earnedReward = [self] {
        if (auto* u = self.Get()) {
            // Set before ResultAction because RewardResult may already be waiting after a closed
            // notice, and it reads this flag when it resumes a frame later.
            u->isUserEarnedReward = true;
            u->ResultAction();
            Debug("Reward: EarnedReward");
        }
    };
    notices.closed = [self] {
        if (auto* u = self.Get()) {
            u->ResultAction();
            Debug("Reward: Close");
        }
    };
    rewardAd = services::Advertising::Instance().CreateAd(services::Advertising::Format::Rewarded, unitId,
                                                          std::move(notices));
}

void AdReward::Remove() {
    if (!rewardAd) return;
    services::Advertising::Instance().DestroyAd(*rewardAd);
    rewardAd.reset();
}

void AdReward::Load() {
    if (!rewardAd) return;
    if (services::Advertising::Instance().IsLoaded(*rewardAd)) {
        isLoading = false;
    } else if (!isLoading) {
        isLoading = true;
        services::Advertising::Instance().Load(*rewardAd);
    }
}

void AdReward::OnFailedToLoad(const std::string& error) {
    ++retryCount;
    isLoading = false;
    // Counting from 0 with MaxRetryCount at 3, failures one to three each ask for another load and
    // the fourth gives up.
    if (retryCount <= AdManager::MaxRetryCount) {
        Load();
    } else {
        engine::Log::Info("AdReward: " + unitId + " did not load (" + error + "); no more retries");
    }
}

void AdReward::Show(AdManager::Callback callback) {
    adAction = std::move(callback);
    retryCount = 0;
    isRewardResultWait = false;
    isUserEarnedReward = false;
    // If a preload is still running, Load starts no second one and the routine waits for the
    // first.
    Load();
    StartRoutine(ShowRoutine());
}

engine::Routine AdReward::ShowRoutine() {
    const double start = engine::Time::RealTime();
    if (auto* msg = loadingMsg.Get()) msg->SetActive(true);
    while (isLoading) {
        co_await engine::NextFrame();
        if (engine::Time::RealTime() - start > LimitTime) {
            retryCount = AdManager::MaxRetryCount + 1;  // a late failure does not retry
            isLoading = false;
        }
    }
    if (auto* msg = loadingMsg.Get()) msg->SetActive(false);
    if (rewardAd && services::Advertising::Instance().IsLoaded(*rewardAd))
        services::Advertising::Instance().Show(*rewardAd);
    else
        Report(AdManager::ActionResult::Error);
}

void AdReward::ResultAction() {
    // Stays set until the next Show, so a closed notice that arrives after the reward was reported
    // adds no second result.
    if (isRewardResultWait) return;
    isRewardResultWait = true;
    StartRoutine(RewardResult());
}

engine::Routine AdReward::RewardResult() {
    co_await engine::NextFrame();
    const bool earned = isUserEarnedReward;
    Report(earned ? AdManager::ActionResult::Reward : AdManager::ActionResult::Close);
    Debug(earned ? "Reward : Reward" : "Reward : Close");
    Load();
}

void AdReward::Report(AdManager::ActionResult result) {
    engine::Trace::Write("ad", {{"unit", unitId}, {"result", AdManager::ResultName(result)}});
    // The callback is kept after the call because one showing reports twice: Show on opening, then
    // the final result.
    if (adAction) adAction(result);
}

}  // namespace tovira
