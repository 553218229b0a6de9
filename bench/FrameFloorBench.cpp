// The machine's floor for a frame in the game's window: the least a frame costs on this
// machine, with this driver and display server, so that the game's frame times can be read
// as multiples of it (tools/frame-ratios does). The window, its context and its swap are the
// game's own, opened the same way; each frame is measured as the game's frames are
// (bench/WindowFrame.h), with the game left out:
//   draw:0  the picture cleared and swapped;
//   draw:1  one full-screen textured quad drawn and swapped, as the cheapest world would be.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/WindowFrame.h"
#include "engine/backend/sdl/GlProgram.h"
#include "engine/input/Input.h"

namespace {

// A strip over the whole picture from the vertex's number; the texture repeats a few times
// over it, as the sea's does.
const char* const QuadVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner * vec2(4.0, 7.0);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* const QuadFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv); }
)";

constexpr int TextureSize = 256;

// A texture with something in it, so that sampling it is not a constant.
GLuint MakeTexture() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(TextureSize) * TextureSize * 4);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * TextureSize + x) * 4];
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x * 3 + y);
            p[2] = static_cast<std::uint8_t>(200 - (x + y) / 4);
            p[3] = 255;
        }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextureSize, TextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

void BM_FrameFloor(benchmark::State& state) {
    const bool quad = state.range(0) != 0;
    const tovira::bench::WindowSize& windowSize = tovira::bench::WindowSizes[state.range(1)];
    const auto gl = tovira::bench::OpenGameWindow(state, windowSize.fullscreen);
    if (!gl) return;
    engine::SdlWindow& window = gl->Window();
    const glm::ivec2 size = window.DrawableSize();
    engine::GlProgram program;
    std::string error;
    if (!program.Build("floor quad", QuadVertex, QuadFragment, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const GLuint texture = MakeTexture();
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    auto step = [&] {
        engine::Input::BeginFrame();
        window.PumpEvents();
    };
    auto draw = [&] {
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!quad) return;
        program.Use();
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
    };
    for (int i = 0; i < 5; ++i) {  // the shader compiled, the texture sent
        step();
        draw();
        window.Swap();
    }
    tovira::bench::FrameMeter meter;
    for (auto _ : state) meter.Frame(step, draw, window);
    meter.Report(state);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    state.SetLabel(std::string(quad ? "quad" : "clear") + " " + std::to_string(size.x) + "x" +
                   std::to_string(size.y));
}
BENCHMARK(BM_FrameFloor)
    ->ArgNames({"draw", "resolution"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
