/*
 * Brings up the window, fonts and renderer in that order, each step needing the one before, then
 * routes text measurement through the opened fonts.
 */
#include "engine/backend/sdl/OpenGlWindow.h"

#include "engine/backend/sdl/FreeTypeFontMetrics.h"
#include "engine/ui/FontMetrics.h"

namespace engine {

std::unique_ptr<OpenGlWindow> OpenGlWindow::Open(const Settings& settings, std::string& error) {
    std::unique_ptr<OpenGlWindow> opened(new OpenGlWindow());
    if (!opened->window_.Open(settings, error) || !opened->fonts_.Open(error)) return nullptr;
    // Made only now: its GL objects need the context.
    opened->renderer_ = std::make_unique<GlRenderer>(opened->fonts_);
    if (!opened->renderer_->Init(error)) {
        error = "the renderer could not start: " + error;
        return nullptr;
    }
    FontMetrics::Use(std::make_shared<FreeTypeFontMetrics>(opened->fonts_));
    opened->measuresText_ = true;
    return opened;
}

OpenGlWindow::~OpenGlWindow() {
    // The flag is set only at the end of a successful Open, so a half-opened window leaves the
    // metrics in use untouched.
    if (measuresText_) FontMetrics::Use(nullptr);
}

}  // namespace engine
