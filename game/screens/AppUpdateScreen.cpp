/*
 * Shows the optional or the forced update notice, chosen by the saved remote configuration. One
 * routine waits for Back, which quits the game when the update is forced and otherwise calls
 * OnClose. Closing leads to the title; opening the store leaves the notice in place.
 */
#include "game/screens/AppUpdateScreen.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "game/core/SaveData.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/ScreenManager.h"

namespace tovira {
namespace {

void Click() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
}

}  // namespace

void AppUpdateScreen::OnStart() {
    const bool isForce = SaveData::RemoteConfigRequireForceUpdate();
    if (auto* n = normal.Get()) n->SetActive(!isForce);
    if (auto* f = force.Get()) f->SetActive(isForce);
    StartRoutine(BackKey(isForce));
    if (auto* t = showNotification.Get()) t->SetIsOn(true, false);
}

engine::Routine AppUpdateScreen::BackKey(bool isForce) {
    while (!engine::Input::BackPressed()) co_await engine::NextFrame();
    if (isForce)
        engine::Application::Quit();
    else
        OnClose();
}

void AppUpdateScreen::OnClose() {
    // A second call, as from Back after a press, would switch screens twice.
    if (isBusy) return;
    isBusy = true;
    Click();
    // Switched off, the notice is silenced for this remote version only, as
    // LogoScreen::CheckAppUpdate compares the stored version with the remote one.
    if (auto* t = showNotification.Get(); t && !t->IsOn())
        SaveData::SetAppUpdateNotificationOffVersion(SaveData::RemoteConfigCurrentVersion());
    if (ScreenManager* manager = ScreenManager::Instance())
        manager->SwitchTo(ScreenManager::ScreenNum::Title);
}

void AppUpdateScreen::OnStore() {
    Click();
    engine::Application::OpenURL(SaveData::RemoteConfigStoreUrlAndroid());
}

}  // namespace tovira
