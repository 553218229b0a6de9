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

/// One interstitial unit: loads with retries, and on a show request waits up to `LimitTime`
/// seconds of real time for the load before it reports `Error`.
class AdInterstitial : public engine::Component {
public:
    static constexpr double LimitTime = 5.0;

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
    void Report(AdManager::ActionResult result);
    void OnLoaded() { isLoading = false; }
    void OnFailedToLoad(const std::string& error);

    std::string unitId;
    engine::Ref<engine::SceneObject> loadingMsg;
    std::optional<services::Advertising::AdId> interstitialAd;
    bool isLoading = false;
    int retryCount = 0;
    AdManager::Callback adAction;
};

}  // namespace tovira
