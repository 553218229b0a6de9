/*
 * Turns key presses into the global time scale and ends the watched play once its ticks run out or
 * the ship is wrecked. Time scale and the watching flag outlive the screen, so `OnDestroy` resets
 * both.
 */
#include "game/play/ReplayScreen.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/WatchedPlay.h"
#include "game/screens/ScreenManager.h"

namespace tovira {

// Made with the play, before its first frame: the play's start already reads the flag.
void ReplayScreen::OnCreate() { WatchedPlay::watching = true; }

// Holding leaves `speed_` alone: at speed 4, a hold gives scale 0 and its release 4 again.
void ReplayScreen::ApplySpeed() const {
    engine::Time::SetTimeScale(held_ ? 0.0f : static_cast<float>(speed_));
}

void ReplayScreen::OnUpdate() {
    GameScreen::OnUpdate();
    if (leaving_) return;
    using engine::Key;
    if (engine::Input::KeyPressed(Key::P) || engine::Input::KeyPressed(Key::Space)) {
        held_ = !held_;
        ApplySpeed();
    }
    for (const auto& [key, speed] : {std::pair{Key::Digit1, 1}, {Key::Digit2, 2}, {Key::Digit4, 4}})
        if (engine::Input::KeyPressed(key)) {
            speed_ = speed;
            held_ = false;
            ApplySpeed();
        }
    const PlayInput* in = input.Get();
    // Without a record no end is ever timed; only Back leaves.
    if (!in) return;
    const bool over = in->Ticks() >= ticks || wrecked_;
    // Negative means not ended yet, so only the first ended frame is stamped: 10.0 leaves at 12.5.
    if (over && endedAt_ < 0.0) endedAt_ = engine::Time::RealTime();
    if (endedAt_ >= 0.0 && engine::Time::RealTime() - endedAt_ >= EndWait) OnExit();
}

void ReplayScreen::OnExit() {
    // Back and the timed end both come here; the switch is requested once.
    if (leaving_) return;
    leaving_ = true;
    held_ = false;
    speed_ = 1;
    ApplySpeed();
    if (ScreenManager* screens = GetScene().FindFirst<ScreenManager>())
        screens->SwitchTo(ScreenManager::ScreenNum::Ranking);
}

void ReplayScreen::OnDestroy() {
    engine::Time::SetTimeScale(1.0f);
    WatchedPlay::watching = false;
    if (restore) restore();
}

}  // namespace tovira
