/*
 * Runs the start-up steps against the remote configuration service and keeps their results in
 * static state. Init has to succeed first: until isInit is set, the later steps return at once
 * without turning busy. Each asynchronous step sets isBusy, takes a new generation number and
 * clears isBusy in its reply, unless a newer step, ResetBusy or Reset has moved the number on.
 * With one flag and one number, steps must run one at a time; starting another drops the reply of
 * the one before.
 */
#include "game/online/CloudManager.h"

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "game/core/GameData.h"

namespace tovira {

void CloudManager::Reset() {
    isInit.store(false);
    isBusy.store(false);
    isError = false;
    currentVersion.clear();
    requireForceUpdate = false;
    storeUrlAndroid.clear();
    rewardOff = false;
    // Success is also the value before any fetch, so it says something about the published version
    // only after FetchRemoteConfig has finished.
    isAppUpdateStatus = AppUpdate::success;
    ++generation;
}

void CloudManager::Init() {
    isBusy.store(true, std::memory_order_release);
    const unsigned mine = ++generation;
    services::RemoteConfig::Instance().CheckDependencies([mine](bool available) {
        if (mine != generation) return;
        if (available)
            isInit.store(true, std::memory_order_release);
        else
            engine::Log::Warning(
                "CloudManager: the cloud services are not available here; going on without them");
        // Cleared on both outcomes, so a poller moves on even when the services are unavailable.
        isBusy.store(false, std::memory_order_release);
    });
}

void CloudManager::StartPushNotification() {
    if (!IsInit()) return;
    // No push messaging service serves the desktop: there is nothing to subscribe to.
    engine::Log::Info("CloudManager: push messages are not delivered on this platform");
}

void CloudManager::DefaultRemoteConfig() {
    if (!IsInit()) return;
    isBusy.store(true, std::memory_order_release);
    isError = false;
    // The version default is the running application's own, so CurrentVersion matches it when
    // nothing else has been published.
    const std::map<std::string, std::string> defaults{
        {CurrentVersionKey, engine::Application::Version()},
        {RequireForceUpdateKey, "false"},
        {StoreUrlAndroidKey, DefaultStoreUrlAndroid},
        {RewardOffKey, "false"},
    };
    const unsigned mine = ++generation;
    services::RemoteConfig::Instance().SetDefaults(defaults, [mine](services::RemoteConfig::Outcome outcome) {
        if (mine != generation) return;
        isError = !outcome.Ok();
        isBusy.store(false, std::memory_order_release);
        if (!isError)
            engine::Log::Info("<color=aqua>DefaultRemoteConfig Success</color>");
        else
            engine::Log::Warning(
                "DefaultRemoteConfig IsCanceled=" + std::string(outcome.isCanceled ? "True" : "False") +
                ", IsFaulted=" + (outcome.isFaulted ? "True" : "False") +
                ", IsCompleted=" + (outcome.isCompleted ? "True" : "False"));
    });
}

void CloudManager::FetchRemoteConfig() {
    if (!IsInit()) return;
    isBusy.store(true, std::memory_order_release);
    isError = false;
    // Error stands until a fetch delivers both a version and a store address. Giving up through
    // ResetBusy therefore leaves this at error although isError is still false.
    isAppUpdateStatus = AppUpdate::error;
    const unsigned mine = ++generation;
    services::RemoteConfig::Instance().Fetch([mine](services::RemoteConfig::Outcome outcome) {
        if (mine != generation) return;
        OnFetched(outcome);
    });
}

void CloudManager::OnFetched(services::RemoteConfig::Outcome outcome) {
    using Status = services::RemoteConfig::FetchStatus;
    services::RemoteConfig* service = &services::RemoteConfig::Instance();
    if (!outcome.Ok()) {
        isError = true;
        engine::Log::Warning("FetchRemoteConfig Error");
    } else if (service->LastFetchStatus() == Status::Pending) {
        engine::Log::Warning("FetchRemoteConfig Pending");
        isError = true;
    } else if (service->LastFetchStatus() == Status::Failure) {
        engine::Log::Warning("FetchRemoteConfig Failure");
        isError = true;
    } else {
        // Activation precedes the reads so that they see the values just fetched. The failing
        // branches above leave the earlier values in place.
        service->Activate();
        currentVersion = service->GetString(CurrentVersionKey);
        requireForceUpdate = service->GetBool(RequireForceUpdateKey);
        storeUrlAndroid = service->GetString(StoreUrlAndroidKey);
        rewardOff = service->GetBool(RewardOffKey);
        if (!currentVersion.empty() && !storeUrlAndroid.empty()) isAppUpdateStatus = AppUpdate::success;
        GameData::IsRewardAdOff = rewardOff;
        engine::Log::Info("<color=aqua>FetchRemoteConfig Success: " + currentVersion + "</color>");
    }
    // Cleared last, so a poller that sees the step finished also sees its results.
    isBusy.store(false, std::memory_order_release);
}

}  // namespace tovira
