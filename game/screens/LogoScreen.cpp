/*
 * Runs the start-up behind the logo and picks the screen that follows. LogoWait takes the steps in
 * order: cloud initialisation, push notifications and the uninstall event, remote configuration,
 * then what is left of the minimum logo time. The cloud steps poll CloudManager once a frame and
 * give up after a time limit, so a slow connection delays the start without holding it up for
 * good. Fetched values are saved first, because CheckAppUpdate reads them from the save data when
 * it chooses between the update notice and the title.
 */
#include "game/screens/LogoScreen.h"

#include <sstream>
#include <vector>

#include "engine/app/Application.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/AdManager.h"
#include "game/online/CloudManager.h"
#include "game/online/EventManager.h"
#include "game/presentation/LocalizeManager.h"
#include "game/screens/ScreenManager.h"

namespace tovira {
namespace {

double Now() { return engine::Time::RealTime(); }

}  // namespace

// Packs up to three parts into one comparable number, two decimal digits each: "1.2.3" gives 10000
// + 200 + 3 = 10203, and "1.2" gives 10200. 0 means unreadable, which also covers an empty text
// and "0.0.0".
std::int32_t LogoScreen::GetVersionNum(const std::string& versionStr) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(versionStr);
    while (std::getline(in, part, '.')) parts.push_back(part);
    // getline drops a trailing empty part: "1.2." has three parts, the last one empty.
    if (!versionStr.empty() && versionStr.back() == '.') parts.emplace_back();
    if (parts.size() > 3) return 0;
    std::int32_t value = 0;
    std::int32_t weight = 10000;
    for (const std::string& p : parts) {
        // Digits only: no sign, no spaces, at most two of them (0…99).
        if (p.empty() || p.size() > 2 || p.find_first_not_of("0123456789") != std::string::npos) return 0;
        value += weight * std::stoi(p);
        weight /= 100;
    }
    return value;
}

bool LogoScreen::CheckAppUpdate(const std::string& appVersion) {
    const std::string remote = SaveData::RemoteConfigCurrentVersion();
    if (remote.empty() || remote == appVersion) return false;
    // Compared as numbers, so 1.10.0 (11000) is newer than 1.9.5 (10905) and needs no notice. If
    // either version is unreadable, a mere difference in the texts counts as an update.
    if (const std::int32_t a = GetVersionNum(appVersion); a != 0) {
        const std::int32_t b = GetVersionNum(remote);
        if (b != 0 && a >= b) return false;
    }
    if (SaveData::RemoteConfigRequireForceUpdate()) return true;
    // The player's choice to turn the notice off holds for that one remote version; a forced
    // update has already returned above.
    return SaveData::AppUpdateNotificationOffVersion() != remote;
}

void LogoScreen::OnCreate() { LocalizeManager::ChooseLanguage(); }

void LogoScreen::OnStart() {
    // A scene without the advertising component (tests) starts without it.
    if (auto* ads = GetScene().FindFirst<AdManager>()) ads->Init();
    StartRoutine(LogoWait());
    if (auto* l = loading.Get()) l->SetActive(false);
}

void LogoScreen::ShowLoading() {
    if (auto* l = loading.Get()) l->SetActive(true);
}

engine::Routine LogoScreen::LogoWait() {
    isWaiting = true;
    const double t0 = Now();
    if (onShown) {
        // After the first picture of the logo.
        co_await engine::NextFrame();
        onShown();
    }
    co_await CloudInit();
    CloudManager::StartPushNotification();
    if (auto* events = GetScene().FindFirst<EventManager>()) events->SetUninstallEvent();
    co_await CheckRemoteConfig();
    // The time spent on the cloud steps counts towards LogoTime; only the remainder is waited for.
    if (const double left = t0 + LogoTime - Now(); left > 0.0) co_await engine::WaitRealSeconds(left);

    // Without a successful fetch, the values saved by an earlier run stay and decide the check
    // below.
    if (CloudManager::IsAppUpdateStatus() == CloudManager::AppUpdate::success) {
        SaveData::SetRemoteConfigCurrentVersion(CloudManager::CurrentVersion());
        SaveData::SetRemoteConfigRequireForceUpdate(CloudManager::RequireForceUpdate());
        SaveData::SetRemoteConfigStoreUrlAndroid(CloudManager::StoreUrlAndroid());
    }
    const std::string& version = engine::Application::Version();
    if (SaveData::AppVersion() != version) {
        // No saved version means a first start, any other difference an update. The old version
        // must be read before SetAppVersion overwrites it.
        EventManager::SendDefault(SaveData::AppVersion().empty() ? EventManager::EVENT_TRIGGER::first_open
                                                                 : EventManager::EVENT_TRIGGER::app_update);
        SaveData::SetAppVersion(version);
    }
    isWaiting = false;
    if (ScreenManager* manager = ScreenManager::Instance()) {
        if (CheckAppUpdate(version))
            manager->SwitchTo(ScreenManager::ScreenNum::AppUpdate);
        else
            manager->SwitchTo(ScreenManager::ScreenNum::Title);
    }
}

engine::Routine LogoScreen::CloudInit() {
    const double t1 = Now();
    CloudManager::Init();
    while (CloudManager::IsBusy()) {
        if (Now() - t1 > 3.0) ShowLoading();
        if (Now() - t1 > TimeOut) {
            // Clears the busy state of the abandoned call, or the next wait on IsBusy would start
            // out on it.
            CloudManager::ResetBusy();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine LogoScreen::CheckRemoteConfig() {
    // One start time serves both waits, so setting the defaults and fetching share a single
    // TimeOut.
    const double t2 = Now();
    if (!CloudManager::IsInit()) co_return;
    CloudManager::DefaultRemoteConfig();
    while (CloudManager::IsBusy()) {
        if (Now() - t2 > 3.0) ShowLoading();
        if (Now() - t2 > TimeOut) {
            CloudManager::ResetBusy();
            co_return;
        }
        co_await engine::NextFrame();
    }
    // The fetch is skipped when setting the defaults failed.
    if (CloudManager::IsError()) co_return;
    CloudManager::FetchRemoteConfig();
    while (CloudManager::IsBusy()) {
        if (Now() - t2 > 5.0) ShowLoading();
        if (Now() - t2 > TimeOut) {
            CloudManager::ResetBusy();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

}  // namespace tovira
