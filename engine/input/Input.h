#pragma once

#include <array>
#include <glm/vec2.hpp>

#include "engine/input/Key.h"

namespace engine {

/// What the player does this frame: the primary pointer (first touch or left mouse button)
/// and the keys. Positions are screen pixels with y growing upwards from the bottom edge.
/// A backend or an input script feeds it; `BeginFrame` clears the per-frame edges.
class Input {
public:
    static bool PointerHeld() { return pointerHeld_; }
    static bool PointerPressed() { return pointerPressed_; }    // went down this frame
    static bool PointerReleased() { return pointerReleased_; }  // went up this frame
    static glm::vec2 PointerPosition() { return pointerPosition_; }

    static bool KeyHeld(Key key) { return keys_[Index(key)].held; }
    static bool KeyPressed(Key key) { return keys_[Index(key)].pressed; }
    static bool KeyReleased(Key key) { return keys_[Index(key)].released; }
    /// The Back key (Escape on the desktop, the back button on Android) went down this frame.
    static bool BackPressed() { return KeyPressed(Key::Escape); }

    /// Size of the screen the pointer positions refer to.
    static glm::vec2 ScreenSize() { return screenSize_; }
    static void SetScreenSize(glm::vec2 size) { screenSize_ = size; }

    // Feeding, by a backend or a script.
    static void BeginFrame();
    static void FeedPointerDown(glm::vec2 position);
    static void FeedPointerMove(glm::vec2 position);
    static void FeedPointerUp(glm::vec2 position);
    static void FeedKeyDown(Key key);
    static void FeedKeyUp(Key key);
    /// Everything released and forgotten (focus lost, new run, test).
    static void Reset();

private:
    struct KeyState {
        bool held, pressed, released;  // value-initialised to false by keys_{}
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    static inline bool pointerHeld_ = false;
    static inline bool pointerPressed_ = false;
    static inline bool pointerReleased_ = false;
    static inline glm::vec2 pointerPosition_{0.0f};
    static inline glm::vec2 screenSize_{540.0f, 960.0f};
    static inline std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
};

}  // namespace engine
