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

/// One full-screen advertisement unit of the network: makes its ad object, loads it with up to
/// `AdManager::MaxRetryCount` retries, and on a show request waits up to the unit's limit of
/// real time for the load (with the loading message up) before it shows the ad or reports
/// `Error`. What a closed ad means is the kind's own: `OnClosed`, and `OnEarnedReward` for a
/// rewarded video.
class AdUnit : public engine::Component {
public:
    void Init(const std::string& unitId, engine::Ref<engine::SceneObject> loadingMsg);
    void Load();
    void Show(AdManager::Callback callback);
    void Remove();

    const std::string& UnitId() const { return unitId; }
    bool IsLoading() const { return isLoading; }
    int RetryCount() const { return retryCount; }

protected:
    /// `kind` names the unit's class in log lines.
    AdUnit(services::Advertising::Format adFormat, double limitSeconds, const char* kindName)
        : format(adFormat), limitTime(limitSeconds), kind(kindName) {}

    void OnDestroy() override { Remove(); }
    /// Before each show request: forget what was kept of the last showing.
    virtual void OnShowRequested() {}
    virtual void OnClosed() = 0;
    virtual void OnEarnedReward() {}
    void Report(AdManager::ActionResult result);

private:
    engine::Routine ShowRoutine();
    void OnFailedToLoad(const std::string& error);

    const services::Advertising::Format format;
    const double limitTime;
    const char* const kind;
    std::string unitId;
    engine::Ref<engine::SceneObject> loadingMsg;
    std::optional<services::Advertising::AdId> ad;
    bool isLoading = false;
    int retryCount = 0;
    AdManager::Callback adAction;
};

}  // namespace tovira
