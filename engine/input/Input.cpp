/*
 * Keeps the held state of the pointer and keys and turns its changes into pressed and released
 * edges, which last until the next BeginFrame; feeding therefore comes after that call.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::BeginFrame() {
    pointerPressed_ = false;
    pointerReleased_ = false;
    for (auto& k : keys_) k.pressed = k.released = false;
}

void Input::FeedPointerDown(glm::vec2 position) {
    pointerPosition_ = position;
    // A second down while held moves the pointer but gives no new press.
    if (!pointerHeld_) pointerPressed_ = true;
    pointerHeld_ = true;
}

void Input::FeedPointerMove(glm::vec2 position) { pointerPosition_ = position; }

void Input::FeedPointerUp(glm::vec2 position) {
    pointerPosition_ = position;
    if (pointerHeld_) pointerReleased_ = true;
    pointerHeld_ = false;
}

void Input::FeedKeyDown(Key key) {
    KeyState& k = keys_[Index(key)];
    if (!k.held) k.pressed = true;
    k.held = true;
}

void Input::FeedKeyUp(Key key) {
    KeyState& k = keys_[Index(key)];
    if (k.held) k.released = true;
    k.held = false;
}

void Input::Reset() {
    // Held is dropped without a released edge, so nothing reads this as a lift.
    pointerHeld_ = pointerPressed_ = pointerReleased_ = false;
    pointerPosition_ = glm::vec2(0.0f);
    keys_.fill(KeyState{false, false, false});
}

}  // namespace engine
