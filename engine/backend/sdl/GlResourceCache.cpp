#include "engine/backend/sdl/GlResourceCache.h"

#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>

#include "engine/app/Log.h"
#include "engine/backend/sdl/GlShaders.h"
#include "engine/render/Mipmap.h"

namespace engine {
namespace {

// Sources die in bursts (a screen torn down); sweeping every few seconds at 60 frames a
// second keeps the walk over the maps out of almost every frame.
constexpr std::uint64_t SweepEveryFrames = 300;

void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

GlResourceCache::~GlResourceCache() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [key, m] : meshes_) Delete(m);
}

void GlResourceCache::Delete(const GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
}

void GlResourceCache::Upload(GpuTexture& gpu, const Texture& texture) {
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows are stored from the bottom up, which is GL's own order.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels.data());
    const GLint wrap = texture.wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (texture.filter == Texture::Filter::Nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        // Mipmaps keep a tiled sea from shimmering towards the horizon; the nearest level
        // filtered, not a blend of two, is half the work for a software rasteriser. They are
        // made here rather than by glGenerateMipmap, which had llvmpipe compile a blit shader
        // (50 to 100 ms) in the frame that first showed such a texture.
        MipLevel level;
        const std::uint8_t* pixels = texture.pixels.data();
        int width = texture.width, height = texture.height;
        for (GLint index = 1; width > 1 || height > 1; ++index) {
            level = NextMipLevel(pixels, width, height);
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, level.pixels.data());
            pixels = level.pixels.data();
            width = level.width;
            height = level.height;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        texture.filter == Texture::Filter::NearestMipmap ? GL_NEAREST_MIPMAP_NEAREST
                                                                         : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    gpu.version = texture.version;
    gpu.filter = texture.filter;
    gpu.wrap = texture.wrap;
    ++textureUploads_;
}

GLuint GlResourceCache::TextureFor(const std::shared_ptr<Texture>& texture) {
    constexpr std::size_t BytesPerPixel = 4;
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->pixels.size() != static_cast<std::size_t>(texture->width) *
                                      static_cast<std::size_t>(texture->height) * BytesPerPixel)
        return 0;
    GpuTexture& gpu = textures_[texture.get()];
    // An expired source means another texture now lives at this address.
    if (!gpu.id || gpu.source.expired() || gpu.version != texture->version || gpu.filter != texture->filter ||
        gpu.wrap != texture->wrap) {
        gpu.source = texture;
        Upload(gpu, *texture);
    }
    return gpu.id;
}

void GlResourceCache::Upload(GpuMesh& gpu, const Mesh& mesh) {
    namespace at = shaders::location;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        using V = Mesh::Vertex;
        const struct {
            GLuint location;
            GLint size;
            std::size_t offset;
        } attributes[] = {{at::Position, 3, offsetof(V, position)},
                          {at::Normal, 3, offsetof(V, normal)},
                          {at::Color, 4, offsetof(V, color)},
                          {at::Uv, 2, offsetof(V, uv)}};
        for (const auto& a : attributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(V), Offset(a.offset));
        }
        // The per-instance matrices; the renderer points them into its instance buffer per draw.
        for (GLuint loc = at::InstanceModel; loc < at::InstanceNormal + at::NormalColumns; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    } else {
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Mesh::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Whole triangles only: a trailing index or two would make the draw read past them.
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size() / 3 * 3);
    gpu.version = mesh.version;
    const glm::vec3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
    gpu.centre = (lo + hi) * 0.5f;
    gpu.radius = glm::length(hi - lo) * 0.5f;
    ++meshUploads_;
}

GlResourceCache::GpuMesh* GlResourceCache::MeshFor(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    GpuMesh& gpu = meshes_[mesh.get()];
    if (gpu.vao && !gpu.source.expired() && gpu.version == mesh->version)
        return gpu.indexCount > 0 ? &gpu : nullptr;
    gpu.source = mesh;
    const auto count = mesh->vertices.size();
    if (std::any_of(mesh->indices.begin(), mesh->indices.end(),
                    [count](std::uint32_t i) { return i >= count; })) {
        // Drawing it would read past the vertices; leave it out until it is mended.
        Log::Warning("mesh \"" + mesh->name + "\" has indices past its vertices and is not drawn");
        gpu.version = mesh->version;
        gpu.indexCount = 0;
        if (!gpu.vao) glGenVertexArrays(1, &gpu.vao);
        return nullptr;
    }
    Upload(gpu, *mesh);
    return gpu.indexCount > 0 ? &gpu : nullptr;
}

void GlResourceCache::EndFrame() {
    meshUploads_ = textureUploads_ = 0;
    if (++frame_ % SweepEveryFrames == 0) Sweep();
}

void GlResourceCache::Sweep() {
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        glDeleteTextures(1, &entry.second.id);
        return true;
    });
    std::erase_if(meshes_, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        Delete(entry.second);
        return true;
    });
}

}  // namespace engine
