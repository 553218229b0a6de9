#pragma once

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

namespace engine {

/// An off-screen picture with a depth buffer to draw into, for screenshots and benchmarks
/// whose size must not depend on the window.
class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    /// (Re)creates it at `size`; false when the driver refuses.
    bool Create(glm::ivec2 size);
    /// (Re)creates it at `size` as a colour texture to be drawn from, without depth.
    bool CreateSampled(glm::ivec2 size);
    /// The colour texture of a sampled one (0 otherwise).
    GLuint ColorTexture() const { return texture_; }
    /// Lets the pictures go.
    void Release();
    void Bind() const;
    /// Back to the window's own framebuffer.
    static void BindWindow();
    glm::ivec2 Size() const { return size_; }
    GLuint Id() const { return fbo_; }

    /// The currently bound framebuffer's pixels of `size`, RGBA, rows from the top.
    static std::vector<std::uint8_t> ReadPixels(glm::ivec2 size);

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, texture_ = 0;
    glm::ivec2 size_{0};
};

}  // namespace engine
