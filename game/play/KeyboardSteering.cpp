/*
 * Passes key presses on to the events and the button that touch input uses, so both share one
 * path; with a reference unset or the button hidden, its key does nothing.
 */
#include "game/play/KeyboardSteering.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

using engine::Input;
using engine::Key;

void KeyboardSteering::OnUpdate() {
    if (Flick* f = flick.Get()) {
        if (Input::KeyPressed(Key::Left) || Input::KeyPressed(Key::A)) f->Left.Invoke();
        if (Input::KeyPressed(Key::Right) || Input::KeyPressed(Key::D)) f->Right.Invoke();
    }
    if (Input::KeyPressed(Key::Space))
        if (engine::Button* b = superBombButton.Get(); b && b->Owner().ActiveInHierarchy()) b->Click();
}

}  // namespace tovira
