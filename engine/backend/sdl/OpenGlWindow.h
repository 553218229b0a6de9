#pragma once

#include <memory>
#include <string>

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"

namespace engine {

/// The window with its OpenGL context, the fonts and the renderer, opened in one way for the
/// game, its frame benchmarks and the window tests, so that what they measure and check is
/// what a player gets. While it is open, text is measured with its fonts.
class OpenGlWindow {
public:
    using Settings = SdlWindow::Settings;

    /// Nothing, with the reason in `error`, when the window, the fonts or the renderer cannot
    /// start.
    static std::unique_ptr<OpenGlWindow> Open(const Settings& settings, std::string& error);

    ~OpenGlWindow();
    OpenGlWindow(const OpenGlWindow&) = delete;
    OpenGlWindow& operator=(const OpenGlWindow&) = delete;

    SdlWindow& Window() { return window_; }
    const SdlWindow& Window() const { return window_; }
    FontLibrary& Fonts() { return fonts_; }
    GlRenderer& Renderer() { return *renderer_; }

private:
    OpenGlWindow() = default;

    // In this order: the renderer's GL objects go before the context that holds them.
    SdlWindow window_;
    FontLibrary fonts_;
    std::unique_ptr<GlRenderer> renderer_;
    bool measuresText_ = false;
};

}  // namespace engine
