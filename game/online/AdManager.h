#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "game/core/SingletonComponent.h"

namespace tovira {

class AdBanner;
class AdInterstitial;
class AdReward;

/// Shows advertisements through `services::Advertising`: starts the service, applies the
/// child-directed setting, makes one unit object per configured ad unit, preloads the
/// full-screen units and shows a unit on request. A show request's callback receives
/// `Show` when the ad opens, then `Close` (interstitial) or `Reward`/`Close` (rewarded
/// video); or one `Error`.
class AdManager : public SingletonComponent<AdManager> {
public:
    enum class ActionResult : int { Reward = 0, Close = 1, Error = 2, Show = 3 };
    /// The index of a unit within the list of its kind.
    enum class UnitType : int { RewardContinue = 0, RewardDoubleCoin = 1, Interstitial = 0, Banner = 0 };
    using Callback = std::function<void(ActionResult)>;

    static constexpr int MaxRetryCount = 3;

    // Scene settings.
    /// Shown by a full-screen unit while its show request waits for the load; may be absent.
    engine::Ref<engine::SceneObject> loadingMsg;
    std::vector<std::string> bannerUnitId;
    std::vector<std::string> interstitialUnitId;
    std::vector<std::string> rewardUnitId;
    /// Tag requests for child-directed treatment.
    bool setCoppa = false;
    engine::Ref<engine::Text> debugString;
    /// An empty holder copied for each unit object.
    engine::Template unitHolder;

    void Init();
    void Load();
    void ShowBanner(UnitType unitType);
    void HideBanner(UnitType unitType);
    void ShowInterstitial(UnitType unitType, Callback callback);
    void ShowReward(UnitType unitType, Callback callback);
    void ShowDebugString(const std::string& msg);

    bool IsBusy() const { return isBusy; }
    bool IsInitSdk() const { return isInitSdk; }
    bool IsSetCOPPA() const { return isSetCOPPA; }
    const std::vector<engine::Ref<AdBanner>>& Banners() const { return adBannerList; }
    const std::vector<engine::Ref<AdInterstitial>>& Interstitials() const { return adInterstitialList; }
    const std::vector<engine::Ref<AdReward>>& Rewards() const { return adRewardList; }

    static const char* ResultName(ActionResult result);

private:
    engine::Routine InitRoutine();
    engine::Routine PreloadRoutine();
    void SetCOPPA();
    engine::SceneObject* MakeUnitObject(const std::string& name);
    /// One `Error` for a request no unit can take, on the next frame as every result comes.
    void RefuseRequest(const char* kind, int index, Callback callback);

    bool isBusy = false;
    bool isInitSdk = false;
    bool isSetCOPPA = false;
    std::vector<engine::Ref<AdBanner>> adBannerList;
    std::vector<engine::Ref<AdInterstitial>> adInterstitialList;
    std::vector<engine::Ref<AdReward>> adRewardList;
};

}  // namespace tovira
