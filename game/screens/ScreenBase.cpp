#include "game/screens/ScreenBase.h"

#include "engine/app/Log.h"
#include "engine/input/Input.h"

namespace tovira {

void ScreenBase::ScreenInit() { engine::Log::Info("ScreenBase:ScreenInit"); }
void ScreenBase::ScreenStart() { engine::Log::Info("ScreenBase:ScreenStart"); }
void ScreenBase::ScreenEnd() { engine::Log::Info("ScreenBase:ScreenEnd"); }
void ScreenBase::OnExit() { engine::Log::Info("ScreenBase:OnExit"); }

void ScreenBase::OnUpdate() {
    // The release, not the press: screens that act on the press still get this afterwards.
    if (engine::Input::KeyReleased(engine::Key::Escape)) OnExit();
}

}  // namespace tovira
