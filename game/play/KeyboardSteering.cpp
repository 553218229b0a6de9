/*
 * Turns each update's key presses into flick events and button clicks, keeping no state between
 * frames.
 */
#include "game/play/KeyboardSteering.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

using engine::Input;
using engine::Key;

namespace {

// A null button, or one inactive through a parent, ignores the key.
void ClickIfShown(engine::Button* b) {
    if (b && b->Owner().ActiveInHierarchy()) b->Click();
}

}  // namespace

void KeyboardSteering::OnUpdate() {
    if (Flick* f = flick.Get(); f && f->flickMode != Flick::FlickMode::UpAndDownOnly) {
        // Left and A in one frame invoke once; Left and Right together invoke both, Left first.
        if (Input::KeyPressed(Key::Left) || Input::KeyPressed(Key::A) || Input::KeyPressed(Key::PadLeft))
            f->Left.Invoke();
        if (Input::KeyPressed(Key::Right) || Input::KeyPressed(Key::D) || Input::KeyPressed(Key::PadRight))
            f->Right.Invoke();
    }
    if (Input::KeyPressed(Key::Space) || Input::KeyPressed(Key::PadA)) ClickIfShown(superBombButton.Get());
    if (Input::KeyPressed(Key::PadStart)) ClickIfShown(pauseButton.Get());
}

}  // namespace tovira
