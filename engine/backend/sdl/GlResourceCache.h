#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/vec3.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

/// The device's copies of meshes and textures, keyed by their owner. A copy is sent again
/// when its source's `version` (or a texture's filter or wrap) changes, and deleted by
/// `EndFrame` a while after its source is gone. Needs a current GL context for its whole life.
class GlResourceCache {
public:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::uint32_t version = 0;
        std::weak_ptr<Mesh> source;
        glm::vec3 centre{0.0f};  // a sphere around the vertices, for culling
        float radius = 0.0f;
    };

    GlResourceCache() = default;
    ~GlResourceCache();
    GlResourceCache(const GlResourceCache&) = delete;
    GlResourceCache& operator=(const GlResourceCache&) = delete;

    /// The texture's GL name, sent first when needed; 0 when it has no usable pixels.
    /// Leaves the texture bound to the active unit when it sends it.
    GLuint TextureFor(const std::shared_ptr<Texture>& texture);
    /// The mesh on the device, or nothing when it is empty or broken (indices past its
    /// vertices, which would read outside the buffer; a warning says so once per version).
    GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
    /// A mesh that `MeshFor` gave this frame.
    GpuMesh& At(const Mesh* mesh) { return meshes_.at(mesh); }

    /// Counts the frame and, now and then, deletes the copies whose sources are gone.
    void EndFrame();

    int MeshUploads() const { return meshUploads_; }
    int TextureUploads() const { return textureUploads_; }

private:
    struct GpuTexture {
        GLuint id = 0;
        std::uint32_t version = 0;
        std::weak_ptr<Texture> source;
        Texture::Filter filter = Texture::Filter::Linear;
        Texture::Wrap wrap = Texture::Wrap::Clamp;
    };

    void Upload(GpuTexture& gpu, const Texture& texture);
    void Upload(GpuMesh& gpu, const Mesh& mesh);
    void Sweep();
    static void Delete(const GpuMesh& mesh);

    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::uint64_t frame_ = 0;
    int meshUploads_ = 0, textureUploads_ = 0;
};

}  // namespace engine
