/*
 * Flips the console object's active state on each key press the input reports.
 */
#include "game/screens/ConsoleToggle.h"

#include "engine/input/Input.h"

namespace tovira {

void ConsoleToggle::OnUpdate() {
    if (!engine::Input::KeyPressed(key)) return;
    if (auto* c = console.Get()) c->SetActive(!c->ActiveSelf());
}

}  // namespace tovira
