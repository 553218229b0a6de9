/*
 * Fills in the title, starts its music and online services, and leads to the other screens and
 * dialogs. The button handlers and the debug chord do nothing while the barrier is up, and the two
 * that switch screens raise it themselves, so a second press cannot start another switch. The
 * sound switch keeps no setting of its own: ShowSoundSwitch loads it from the saved data, and
 * ChangeSound carries a push back.
 */
#include "game/screens/TitleScreen.h"

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/AdManager.h"
#include "game/online/EventManager.h"
#include "game/online/HouseAdDisplay.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ScreenManager.h"

namespace tovira {
namespace {

void Click() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
}

// The modifiers may go down in any order, but D must be pressed in this frame, so holding the
// chord does not repeat it.
bool DebugChord() {
    using engine::Input;
    using engine::Key;
    const bool ctrl = Input::KeyHeld(Key::LeftCtrl) || Input::KeyHeld(Key::RightCtrl);
    const bool shift = Input::KeyHeld(Key::LeftShift) || Input::KeyHeld(Key::RightShift);
    return ctrl && shift && Input::KeyPressed(Key::D);
}

}  // namespace

bool TitleScreen::IsBarrierShown() const {
    const auto* b = barrier.Get();
    return b && b->ActiveSelf();
}

void TitleScreen::OnStart() {
    SoundManager* sm = SoundManager::Instance();
    // Lowered at the start, because a barrier left active in the scene would block the buttons.
    if (auto* b = barrier.Get()) b->SetActive(false);
    ShowSoundSwitch();
    if (auto* t = version.Get())
        t->text = LocalizeManager::Text("version") + " " + engine::Application::Version();
    if (auto* t = score.Get()) t->text = std::to_string(SaveData::HiScore());
    if (auto* d = debugButton.Get()) d->SetActive(showDebugButton);
    StartRoutine(BackKey());
    // After a play that won coins the ship select's count starts the music when it ends.
    if (GameData::Coin() == 0 && sm) sm->PlayBgm(Sound::Bgm);
    // Signs in and uploads what the last play set; a scene without the service skips it.
    if (auto* ranking = GetScene().FindFirst<RankingManager>()) ranking->Setup();
    if (auto* ads = GetScene().FindFirst<AdManager>()) ads->Load();
}

void TitleScreen::OnUpdate() {
    ScreenBase::OnUpdate();
    // Goes through the button's handler, so the chord obeys the barrier and the check for a debug
    // screen even when the button is hidden.
    if (DebugChord()) OnDebugButton();
}

engine::Routine TitleScreen::BackKey() {
    while (true) {
        // Quits only when the press belongs to nothing else. A dialog that closed on this press is
        // no longer topmost, which is why the press taken this frame is tested as well.
        if (engine::Input::BackPressed() && !DialogBase::BackTakenThisFrame() && !DialogBase::Topmost() &&
            !HouseAdDisplay::FullScreenShown()) {
            engine::Application::Quit();
            co_return;
        }
        // Gives the frame back; without this wait the loop would hold up the game.
        co_await engine::NextFrame();
    }
}

// One switch sets music and effects together. The click is asked for on both sides of the change,
// so one request falls while effects are on, whichever way the switch goes.
void TitleScreen::ChangeSound(bool on) {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    sm->SetBgm(on);
    SaveData::SetSeEnable(on);
    sm->PlaySe(SoundManager::Sound::Click, 1.0f);
}

void TitleScreen::OnRankingButton() {
    if (IsBarrierShown()) return;
    ScreenManager* manager = ScreenManager::Instance();
    if (!manager) return;
    // Tested before the barrier goes up: with no screen to switch to, nothing here would lower it
    // again and the title would stay blocked.
    if (!manager->screenList[static_cast<std::size_t>(ScreenManager::ScreenNum::Ranking)].IsValid()) {
        engine::Log::Warning("TitleScreen: this scene has no ranking screen to open");
        return;
    }
    EventManager::Send(EventManager::EVENT_TRIGGER::tap_ranking);
    if (auto* b = barrier.Get()) b->SetActive(true);
    Click();
    manager->SwitchTo(ScreenManager::ScreenNum::Ranking);
}

void TitleScreen::OnAboutButton() {
    if (IsBarrierShown()) return;
    Click();
    if (auto* dialog = aboutDialog.Get()) dialog->Open(SoundManager::Sound::Click, nullptr, nullptr);
}

void TitleScreen::OnSettingsButton() {
    if (IsBarrierShown()) return;
    Click();
    // The dialog may outlast this screen, so its closing call looks the screen up again and does
    // nothing if it is gone.
    engine::Ref<TitleScreen> self(this);
    // The music may have been switched in the dialog: the title's switch shows it after.
    if (auto* dialog = settingsDialog.Get())
        dialog->Open(SoundManager::Sound::Click, nullptr, [self] {
            if (TitleScreen* t = self.Get()) t->ShowSoundSwitch();
        });
}

void TitleScreen::ShowSoundSwitch() {
    if (auto* toggle = soundButton.Get()) {
        engine::Ref<TitleScreen> self(this);
        // Init does not call the action, so showing the saved state neither clicks nor saves. The
        // switch follows the music setting alone, though a push changes the effects too.
        toggle->Init(SaveData::BgmEnable(), [self](bool on) {
            if (TitleScreen* t = self.Get()) t->ChangeSound(on);
        });
    }
}

void TitleScreen::OnDebugButton() {
    if (IsBarrierShown()) return;
    ScreenManager* manager = ScreenManager::Instance();
    if (!manager || !manager->screenList[static_cast<std::size_t>(ScreenManager::ScreenNum::Debug)].IsValid())
        return;
    if (auto* b = barrier.Get()) b->SetActive(true);
    Click();
    manager->SwitchTo(ScreenManager::ScreenNum::Debug);
}

}  // namespace tovira
