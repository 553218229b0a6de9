#pragma once

#include <optional>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/online/AdManager.h"
#include "services/advertising/Advertising.h"

namespace tovira {

/// One rewarded-video unit: loads with retries, waits up to `LimitTime` seconds of real time
/// for the load on a show request, and settles each showing into exactly one `Reward` or
/// `Close`, a frame after the first of the earned and closed notices, so that an earned
/// notice just after the closed one still counts.
class AdReward : public engine::Component {
public:
    static constexpr double LimitTime = 10.0;

    void Init(const std::string& unitId, engine::Ref<engine::SceneObject> loadingMsg);
    void Load();
    void Show(AdManager::Callback callback);
    void Remove();

    const std::string& UnitId() const { return unitId; }
    bool IsLoading() const { return isLoading; }
    int RetryCount() const { return retryCount; }

protected:
    void OnDestroy() override { Remove(); }

private:
    engine::Routine ShowRoutine();
    engine::Routine RewardResult();
    void ResultAction();
    void Report(AdManager::ActionResult result);
    void OnFailedToLoad(const std::string& error);

    std::string unitId;
    engine::Ref<engine::SceneObject> loadingMsg;
    std::optional<services::Advertising::AdId> rewardAd;
    bool isRewardResultWait = false;
    bool isUserEarnedReward = false;
    bool isLoading = false;
    int retryCount = 0;
    AdManager::Callback adAction;
};

}  // namespace tovira
