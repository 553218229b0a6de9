/*
 * Starts the advertising service, then builds one child object per configured unit id and passes
 * show, hide and preload calls on to them by index. Init launches a routine that waits for the
 * service's reply, applies the child-directed setting and fills the three unit lists. Load waits
 * while that routine is busy and loads nothing if the service has not started. A full-screen
 * request that finds no unit is answered with Error through its callback, while a banner request
 * without a unit is ignored.
 */
#include "game/online/AdManager.h"

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "game/online/AdBanner.h"
#include "game/online/AdInterstitial.h"
#include "game/online/AdReward.h"
#include "services/advertising/Advertising.h"

namespace tovira {

// The names go into the "ad" trace lines written here and by AdReward, so changing one changes the
// trace. A value outside the enumeration gives "?".
const char* AdManager::ResultName(ActionResult result) {
    switch (result) {
        case ActionResult::Reward:
            return "Reward";
        case ActionResult::Close:
            return "Close";
        case ActionResult::Error:
            return "Error";
        case ActionResult::Show:
            return "Show";
    }
    return "?";
}

void AdManager::Init() {
    if (isInitSdk || isBusy) return;
    if (auto* d = debugString.Get()) d->Owner().SetActive(false);
    StartRoutine(InitRoutine());
}

engine::Routine AdManager::InitRoutine() {
    isBusy = true;
    // The reply may come after this component is gone; the Ref then yields null and the reply is
    // dropped.
    engine::Ref<AdManager> self(this);
    services::Advertising::Instance().Initialize([self](services::Advertising::InitResult result) {
        AdManager* m = self.Get();
        if (!m) return;
        if (result.succeeded)
            m->isInitSdk = true;
        else
            engine::Log::Error("AdManager: the advertising service did not start (" + result.error +
                               "); no advertisement will be shown");
    });
    while (!isInitSdk) co_await engine::NextFrame();

    // Applied before the units exist, so that no request of theirs can go out ahead of the tag.
    SetCOPPA();
    for (const std::string& id : bannerUnitId)
        if (engine::SceneObject* o = MakeUnitObject("Banner[" + id + "]")) {
            AdBanner& unit = o->AddComponent<AdBanner>();
            unit.Init(id);
            adBannerList.emplace_back(&unit);
        }
    for (const std::string& id : interstitialUnitId)
        if (engine::SceneObject* o = MakeUnitObject("Interstitial[" + id + "]")) {
            AdInterstitial& unit = o->AddComponent<AdInterstitial>();
            unit.Init(id, loadingMsg);
            adInterstitialList.emplace_back(&unit);
        }
    for (const std::string& id : rewardUnitId)
        if (engine::SceneObject* o = MakeUnitObject("Reward[" + id + "]")) {
            AdReward& unit = o->AddComponent<AdReward>();
            unit.Init(id, loadingMsg);
            adRewardList.emplace_back(&unit);
        }
    isBusy = false;
}

void AdManager::SetCOPPA() {
    if (setCoppa && !isSetCOPPA) {
        services::Advertising::Instance().SetChildDirected(true);
        isSetCOPPA = true;
        engine::Log::Info("AdManager: advertisement requests are tagged for child-directed treatment");
    } else if (!setCoppa) {
        engine::Log::Info("AdManager: advertisement requests are not tagged for child-directed treatment");
    }
}

// Copies the holder as a child of the manager, or returns null when no holder is set. InitRoutine
// then skips the unit, its list stays empty and later full-screen requests end in Error.
engine::SceneObject* AdManager::MakeUnitObject(const std::string& name) {
    if (!unitHolder.IsValid()) {
        engine::Log::Error("AdManager: unitHolder is not set in the scene; the unit " + name +
                           " is not made");
        return nullptr;
    }
    engine::SceneObject& o = GetScene().CreateCopy(unitHolder, &GetTransform());
    o.SetName(name);
    return &o;
}

void AdManager::Load() { StartRoutine(PreloadRoutine()); }

engine::Routine AdManager::PreloadRoutine() {
    while (isBusy) co_await engine::NextFrame();
    // The wait above also ends at once if Init was never called; there are no units to load then.
    if (!isInitSdk) co_return;
    for (auto& unit : adInterstitialList)
        if (auto* u = unit.Get()) u->Load();
    for (auto& unit : adRewardList)
        if (auto* u = unit.Get()) u->Load();
}

void AdManager::ShowBanner(UnitType unitType) {
    // The value is an index within one list, not a unique id: RewardContinue, Interstitial and
    // Banner are all 0. A negative value becomes a huge unsigned number and fails the range check.
    const auto i = static_cast<std::size_t>(unitType);
    if (i < adBannerList.size())
        if (auto* unit = adBannerList[i].Get()) unit->Show();
}

void AdManager::HideBanner(UnitType unitType) {
    const auto i = static_cast<std::size_t>(unitType);
    if (i < adBannerList.size())
        if (auto* unit = adBannerList[i].Get()) unit->Hide();
}

void AdManager::RefuseRequest(const char* kind, int index, Callback callback) {
    engine::Log::Warning(std::string("AdManager: no ") + kind + " unit " + std::to_string(index) +
                         (isInitSdk ? " is configured" : " exists before the service has started") +
                         "; the request ends in Error");
    engine::Trace::Write("ad", {{"unit", std::string(kind) + "[" + std::to_string(index) + "]"},
                                {"result", ResultName(ActionResult::Error)}});
    // Deferred so that the callback does not run inside the caller's own show call. An empty
    // callback is allowed.
    engine::Application::Dispatch([callback = std::move(callback)] {
        if (callback) callback(ActionResult::Error);
    });
}

void AdManager::ShowInterstitial(UnitType unitType, Callback callback) {
    const auto i = static_cast<std::size_t>(unitType);
    AdInterstitial* unit = i < adInterstitialList.size() ? adInterstitialList[i].Get() : nullptr;
    if (!unit) return RefuseRequest("interstitial", static_cast<int>(i), std::move(callback));
    unit->Show(std::move(callback));
}

void AdManager::ShowReward(UnitType unitType, Callback callback) {
    const auto i = static_cast<std::size_t>(unitType);
    // RewardDoubleCoin is 1, so it needs at least two entries in rewardUnitId; with only one, the
    // request is refused and traced as "rewarded[1]".
    AdReward* unit = i < adRewardList.size() ? adRewardList[i].Get() : nullptr;
    if (!unit) return RefuseRequest("rewarded", static_cast<int>(i), std::move(callback));
    unit->Show(std::move(callback));
}

void AdManager::ShowDebugString(const std::string& msg) {
    if (auto* d = debugString.Get()) d->text = msg;
}

}  // namespace tovira
