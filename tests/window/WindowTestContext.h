#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/sdl/GlFramebuffer.h"
#include "engine/backend/sdl/OpenGlWindow.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace glm {
// Colours read from pictures print as r,g,b in failures.
template <qualifier Q>
void PrintTo(const vec<3, int, Q>& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
}  // namespace glm

namespace tovira::testing {

/// A picture read back from the renderer, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    glm::ivec3 At(int x, int yFromTop) const {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    /// Pixels in [x0, x1) × [y0, y1) (from the top) whose colour is within `tolerance` of `c`
    /// in every channel.
    int Count(int x0, int y0, int x1, int y1, glm::ivec3 c, int tolerance) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                const glm::ivec3 p = At(x, y);
                if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance)
                    ++n;
            }
        return n;
    }
};

/// One hidden window with a GL context, the fonts and a renderer, shared by every window
/// test of the run (opening a context per test would be slow).
class WindowTestContext {
public:
    static WindowTestContext& Get() {
        static WindowTestContext context;
        return context;
    }
    bool Ok() const { return error.empty(); }

    /// Draws `scene` into an off-screen picture of `size` and reads it back. The canvases
    /// are laid out for that size.
    Picture Render(const engine::Scene& scene, glm::ivec2 size) {
        if (target.Size() != size) target.Create(size);
        target.Bind();
        gl->Renderer().Render(scene, size);
        Picture p{size.x, size.y, engine::GlFramebuffer::ReadPixels(size)};
        engine::GlFramebuffer::BindWindow();
        return p;
    }

    engine::SdlWindow& Window() { return gl->Window(); }
    engine::GlRenderer& Renderer() { return gl->Renderer(); }

    std::string error;

private:
    WindowTestContext() {
        engine::OpenGlWindow::Settings settings;
        settings.hidden = true;
        settings.vsync = false;
        gl = engine::OpenGlWindow::Open(settings, error);
    }

    std::unique_ptr<engine::OpenGlWindow> gl;
    engine::GlFramebuffer target;  // goes before the context it lives in
};

}  // namespace tovira::testing

/// Fails the test (with the reason) when no window could be opened.
#define TOVIRA_NEED_WINDOW()                                \
    auto& gl = ::tovira::testing::WindowTestContext::Get(); \
    ASSERT_TRUE(gl.Ok()) << gl.error
