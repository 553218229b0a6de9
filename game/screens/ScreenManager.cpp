/*
 * Carries out a change of screen as a chain: the table gives the fade time, the cover closes, the
 * screen objects are swapped behind it, the cover clears, and the new screen is told to start.
 * Start-up enters the chain at the swap. The screen number changes as soon as a switch is asked
 * for, but the screen reference only at the swap, so in between they stand for different screens.
 */
#include "game/screens/ScreenManager.h"

#include <string>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/scene/Scene.h"
#include "game/online/EventManager.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

const char* ScreenManager::ScreenName(ScreenNum num) {
    static constexpr const char* Names[ScreenCount] = {"Logo",      "Title", "Game",  "Ranking",
                                                       "AppUpdate", "Debug", "Replay"};
    // The value is the index, so Names must follow the order of ScreenNum. A negative number turns
    // into a huge index and gives "?" as well.
    const auto i = static_cast<std::size_t>(num);
    return i < ScreenCount ? Names[i] : "?";
}

void ScreenManager::OnStart() {
    // The first screen comes straight in: there is nothing to fade out.
    OnFadeOutEnd();
}

void ScreenManager::SwitchTo(ScreenNum to) {
    const ScreenNum from = CurrentScreenNum();
    const ScreenChange* change = FindScreenChange(from, to);
    if (!change)
        engine::Log::Error(std::string("ScreenManager: no switch of screens leads from ") + ScreenName(from) +
                           " to " + ScreenName(to) + "; add it to ScreenChanges if the flow needs it");
    LoadScreen(to, change ? change->fadeTime : 1.0f);
}

void ScreenManager::LoadScreen(ScreenNum num, float time) {
    screenNum = static_cast<std::int32_t>(num);
    fadeTime = time;
    Fade* cover = fade.Get();
    if (!cover) {
        engine::Log::Error("ScreenManager: no fade set; give the manager its full-screen cover");
        return;
    }
    engine::Ref<ScreenManager> self(this);
    cover->Run(
        0.0f, 1.0f,
        [self] {
            if (ScreenManager* m = self.Get()) m->OnFadeOutEnd();
        },
        fadeTime);
}

void ScreenManager::OnExit() {
    engine::Log::Info("ScreenManager:OnExit");
    if (ScreenBase* current = screen.Get()) current->OnExit();
}

void ScreenManager::OnFadeOutEnd() {
    ScreenBase* previous = screen.Get();
    if (previous) previous->ScreenEnd();

    // Templates must sit in ScreenNum order, as the number is the index. On the call from OnStart
    // it is still 0, which picks the logo.
    const engine::Template& tmpl = screenList[static_cast<std::size_t>(screenNum)];
    engine::SceneObject* parent = screenParent.Get();
    engine::SceneObject& copy =
        Owner().GetScene().CreateCopy(tmpl, parent ? &parent->GetTransform() : nullptr);
    // The Ref is asked again instead of using `previous`, since ScreenEnd or the copying may have
    // destroyed that object in the meantime.
    if (ScreenBase* old = screen.Get()) engine::Destroy(old->Owner());
    copy.SetName(tmpl.Name());

    screen = engine::Ref<ScreenBase>(copy.GetComponent<ScreenBase>());
    if (SoundManager* sound = SoundManager::Instance()) sound->Setup(copy);

    ScreenBase* current = screen.Get();
    // The cover still clears after this error; with no current screen, the later notifications are
    // skipped.
    if (!current)
        engine::Log::Error("ScreenManager: screen template \"" + tmpl.Name() +
                           "\" carries no ScreenBase component; add the screen's component to it");
    else
        current->ScreenInit();

    if (Fade* cover = fade.Get()) {
        engine::Ref<ScreenManager> self(this);
        cover->Run(
            1.0f, 0.0f,
            [self] {
                if (ScreenManager* m = self.Get()) m->OnFadeInEnd();
            },
            fadeTime);
    }
}

void ScreenManager::OnFadeInEnd() {
    engine::Trace::Write("screen", {{"name", ScreenName(CurrentScreenNum())}});
    if (ScreenBase* current = screen.Get()) current->ScreenStart();
    // The session event goes out once, ahead of the first screen_view; later screens send
    // screen_view alone.
    if (isFirst) {
        EventManager::SendDefault(EventManager::EVENT_TRIGGER::session_start);
        isFirst = false;
    }
    EventManager::SendDefault(EventManager::EVENT_TRIGGER::screen_view);
}

}  // namespace tovira
