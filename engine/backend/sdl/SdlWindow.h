#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include <vector>

#include "engine/app/Application.h"
#include "engine/app/WindowPlacement.h"
#include "engine/input/Key.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

/// The game's window with its OpenGL 3.3 core context, and the source of its input.
///
/// `PumpEvents` turns the window's events into the engine's: the mouse's left button and the
/// first finger on a touch screen are the primary pointer (screen pixels, y up), keys go to
/// `Input` (Escape and the Android back button are Escape), closing the window asks the
/// application to quit, hiding or minimising it is a background notice and focus changes a
/// focus notice. F11 and Alt+Enter switch fullscreen on and off. Typed text and the input
/// method's unfinished composition go to the text handlers while text input is on; then a
/// held editing key (Backspace, Delete, the arrows, Home, End) presses again as it repeats.
/// Letter keys go by where they are (their scancode), not by what the layout prints on them.
///
/// Game controllers, also those plugged in while it runs: the d-pad and the left stick are
/// `Key::PadLeft` … `Key::PadDown` (the stick presses past half way and lets go under a
/// quarter, so one push is one press), A is `Key::PadA`, Start `Key::PadStart` and B the
/// Back key (Escape).
class SdlWindow {
public:
    struct Settings {
        std::string title = Application::Settings().title;
        int width = 540;  // in the desktop's points; the drawable may have more pixels
        int height = 960;
        bool hidden = false;
        /// Fills the desktop from the start (the size above is then the windowed size).
        bool fullscreen = false;
        bool vsync = true;
        bool resizable = true;
        /// Instead of the size above: the largest window of this aspect (width / height) that
        /// fits the display's usable area, centred, or `saved` when it still fits.
        std::optional<float> fitAspect;
        std::optional<WindowPlacement> saved;
        /// The window's icon: `iconSize` × `iconSize` RGBA8 pixels, rows from the top.
        std::vector<std::uint8_t> icon;
        int iconSize = 0;
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window and makes its context current. False with a message that says what
    /// is missing (no display, no OpenGL 3.3).
    bool Open(const Settings& settings, std::string& error);

    /// Reads every waiting event. Call once per frame after `Input::BeginFrame`.
    void PumpEvents();
    void Swap();
    /// Whether the swap waits for the display's refresh (the driver may refuse).
    bool HasVsync() const { return vsync_; }
    /// The size of the picture in pixels (larger than the window's on high-density screens).
    glm::ivec2 DrawableSize() const;

    void SetFullscreen(bool fullscreen);
    /// Full screen, or about to be: a window opened full screen gets there after its first
    /// picture.
    bool IsFullscreen() const { return fullscreen_ || fullscreenAfterFirstFrame_; }
    /// Where the window stands when not full screen, and whether it is full screen now: what
    /// to save for the next start.
    WindowPlacement Placement() const;

    /// Switches the delivery of typed text (and, on phones, the on-screen keyboard).
    void SetTextInput(bool on);
    bool IsTextInputOn() const { return textInput_; }
    std::function<void(const std::string& utf8)> onText;
    std::function<void(const std::string& utf8)> onComposition;

    /// The engine's key for an SDL key code, if it has one. With a scancode, letters go by
    /// the scancode (the key's place), whatever letter the layout gives it.
    static std::optional<Key> MapKey(std::int32_t sdlKeycode, std::int32_t sdlScancode = 0);
    /// The engine's key for a game controller's button, if it has one.
    static std::optional<Key> MapButton(int sdlButton);
    /// The game controllers open now.
    int ControllerCount() const { return static_cast<int>(controllers_.size()); }

    std::string RendererName() const;

private:
    void Handle(const SDL_Event& e);
    void HandleWindowEvent(const SDL_Event& e);
    void HandleKeyDown(const SDL_Event& e);
    void HandleMouse(const SDL_Event& e);
    void HandleFinger(const SDL_Event& e);
    void HandleController(const SDL_Event& e);
    void StickDirection(Key key, bool pushed);
    glm::vec2 WindowToPixels(float x, float y) const;
    void SetBackground(bool background);
    void Place(const Settings& settings);
    void PlaceInFrame();
    void MoveTo(const WindowPlacement& placed);
    void SetIcon(const Settings& settings);
    void RememberWindowed();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool fullscreenAfterFirstFrame_ = false, swapped_ = false;
    WindowPlacement windowed_;
    // A fitted window waits for the window manager's frame to be known, once.
    std::optional<float> fitAspect_;
    std::optional<WindowPlacement> saved_;
    bool framed_ = false;
    bool textInput_ = false;
    bool background_ = false;
    bool vsync_ = false;
    std::optional<std::int64_t> finger_;  // the finger that is the primary pointer
    bool videoStarted_ = false;
    bool controllersStarted_ = false;
    std::vector<std::pair<std::int32_t, void*>> controllers_;  // instance id, SDL_GameController
    std::array<bool, 4> stick_{};                              // left, right, up, down held
    std::array<bool, 4> dpad_{};
};

}  // namespace engine
