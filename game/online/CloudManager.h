#pragma once

#include <atomic>
#include <string>

#include "services/remoteconfig/RemoteConfig.h"

namespace tovira {

/// Brings the cloud services up at start-up and reads the remote configuration: the newest
/// published version, whether updating to it is required, the store page, and whether
/// rewarded videos are off. The start-up screen drives it step by step and polls `IsBusy`;
/// a step's reply that never comes keeps it busy until the caller gives up (`ResetBusy`).
/// The service behind it is `services::RemoteConfig::Instance()`.
class CloudManager {
public:
    enum class AppUpdate { success = 0, error = 1 };

    static constexpr const char* CurrentVersionKey = "Tovira_current_version";
    static constexpr const char* RequireForceUpdateKey = "Tovira_require_force_update";
    static constexpr const char* StoreUrlAndroidKey = "Tovira_store_url_android";
    static constexpr const char* RewardOffKey = "Tovira_reward_ad_off";
    static constexpr const char* DefaultStoreUrlAndroid = "";

    static void Init();
    /// Stops waiting: clears `IsBusy`, and the late reply of the step given up is ignored.
    static void ResetBusy() {
        ++generation;
        isBusy.store(false, std::memory_order_release);
    }
    static void StartPushNotification();
    static void DefaultRemoteConfig();
    static void FetchRemoteConfig();

    static bool IsInit() { return isInit.load(std::memory_order_acquire); }
    static bool IsBusy() { return isBusy.load(std::memory_order_acquire); }
    static bool IsError() { return isError; }
    static const std::string& CurrentVersion() { return currentVersion; }
    static bool RequireForceUpdate() { return requireForceUpdate; }
    static const std::string& StoreUrlAndroid() { return storeUrlAndroid; }
    static bool RewardOff() { return rewardOff; }
    static AppUpdate IsAppUpdateStatus() { return isAppUpdateStatus; }

    /// Everything back to the application's start (tests, a new run).
    static void Reset();

private:
    static void OnFetched(services::RemoteConfig::Outcome outcome);

    // The availability check may finish on another thread: `isInit` is written before
    // `isBusy` is cleared with a release store, which the polling main thread reads with acquire.
    static inline std::atomic<bool> isInit{false};
    static inline std::atomic<bool> isBusy{false};
    static inline bool isError = false;
    static inline std::string currentVersion;
    static inline bool requireForceUpdate = false;
    static inline std::string storeUrlAndroid;
    static inline bool rewardOff = false;
    static inline AppUpdate isAppUpdateStatus = AppUpdate::success;
    // Replies to requests from before a reset or a `ResetBusy` are not this request's.
    static inline unsigned generation = 0;
};

}  // namespace tovira
