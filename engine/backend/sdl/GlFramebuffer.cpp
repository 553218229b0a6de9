/*
 * Owns an OpenGL framebuffer that draws either into colour and depth renderbuffers or into a
 * colour texture that can be sampled later. Both ways of creating it release what was held before,
 * and release again when the driver finds the result incomplete. Reading pixels works on the
 * framebuffer that is bound at the time.
 */
#include "engine/backend/sdl/GlFramebuffer.h"

#include <cstring>

namespace engine {

GlFramebuffer::~GlFramebuffer() { Release(); }

// Zeroing the names and the size makes a second call do nothing, and a caller that compares Size()
// with the size it needs sees that the picture must be made again.
void GlFramebuffer::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = color_ = depth_ = texture_ = 0;
    size_ = glm::ivec2(0);
}

bool GlFramebuffer::CreateSampled(glm::ivec2 size) {
    Release();
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which this texture does not have; without this
    // line it would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Release();
    return ok;
}

bool GlFramebuffer::Create(glm::ivec2 size) {
    Release();
    size_ = size;
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Release();
    return ok;
}

void GlFramebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void GlFramebuffer::BindWindow() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// OpenGL hands over the bottom row first, so the rows are copied in reverse: with a height of 3,
// row 0 of the result comes from row 2.
std::vector<std::uint8_t> GlFramebuffer::ReadPixels(glm::ivec2 size) {
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(stride * static_cast<std::size_t>(size.y)), topDown(bottomUp.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&topDown[static_cast<std::size_t>(y) * stride],
                    &bottomUp[static_cast<std::size_t>(size.y - 1 - y) * stride], stride);
    return topDown;
}

}  // namespace engine
