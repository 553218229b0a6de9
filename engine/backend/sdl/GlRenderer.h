#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/backend/sdl/GlFramebuffer.h"
#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GlResourceCache.h"
#include "engine/backend/sdl/TextBatcher.h"
#include "engine/backend/sdl/UiBatch.h"
#include "engine/backend/sdl/UiLayer.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class FontLibrary;

/// The OpenGL 3.3 core renderer. Per frame: opaque meshes lit by the light and the ambient
/// colour (per vertex) and fogged by their depth along the view, instanced where mesh and
/// material repeat; the sky where nothing covers it (a gradient dome or the camera's
/// background colour); blended meshes and sprites from far to near; the user interface. Meshes and textures
/// stay on the device until their owner is gone, and are sent again when their `version` changes.
class GlRenderer final : public Renderer {
public:
    struct Stats {
        int drawCalls = 0;
        /// Mesh copies sent to be drawn: those in view.
        int meshesDrawn = 0;
        int meshUploads = 0;
        int textureUploads = 0;
        /// Interface quads laid from the layer rather than drawn, and whether the layer's
        /// picture was drawn again in this frame.
        int layerQuads = 0;
        bool layerRedrawn = false;
    };

    explicit GlRenderer(FontLibrary& fonts);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds the shaders and buffers; needs a current GL 3.3 context. False with the reason.
    bool Init(std::string& error);
    void Render(const Scene& scene, glm::ivec2 size) override;

    /// Draws the 3-D world at this part of the target's resolution (0.25…1) into a picture of
    /// its own, scaled up to the target before the user interface, which stays sharp. The
    /// cost of a software rasteriser's frame follows its pixels; 1, the default, draws the
    /// world straight into the target.
    void SetWorldScale(float scale);
    float WorldScale() const { return worldScale_; }

    const Stats& LastFrame() const { return stats_; }
    const RenderQueue& World() const { return queue_; }
    const UiDrawList& Ui() const { return ui_; }

private:
    using GpuMesh = GlResourceCache::GpuMesh;
    struct Instance {
        float model[16];
        float normal[9];
    };
    struct SpriteVertex {
        glm::vec3 position;
        glm::vec2 uv;
        Color color;
    };

    /// The texture's GL name, or plain white when it has no usable pixels.
    GLuint TextureFor(const std::shared_ptr<Texture>& texture);
    void EnsureQuadIndices(std::size_t quads);

    void DrawSky();
    /// The lowest row of the sky's grid that shows anything above the horizon.
    int FirstSkyRow(const glm::mat4& inverseViewProjection) const;
    void SetWorldUniforms(const GlProgram& program);
    void BindMaterial(const Material& material, bool additive);
    void ExtractFrustum();
    /// Adds the copy's instance when its bounding sphere is in view.
    bool AddInstance(const RenderQueue::MeshDraw& draw, const GpuMesh& mesh);
    void DrawMeshes(const RenderQueue::MeshDraw& draw, const GpuMesh& mesh, std::size_t firstInstance,
                    std::size_t count);
    void DrawWorld(bool gradient);
    void DrawBlended();
    void DrawUi(glm::ivec2 size);
    void DrawUiBatch(const UiBatch& batch);
    /// Draws the layer's quads into its picture when they changed and lays it on the target;
    /// false when the driver refused the picture.
    bool DrawUiLayer(glm::ivec2 size, bool redraw);
    void UploadAtlas();
    void WarmUpScaledWorld();

    FontLibrary& fonts_;
    TextBatcher text_;
    GlProgram worldProgram_, spriteProgram_, skyProgram_;
    GlProgram uiPrograms_[UiBatch::Programs];  // by UiBatch::Program
    GlProgram uiLayerProgram_;
    GLuint emptyVao_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint spriteVao_ = 0, spriteBuffer_ = 0;
    GLuint uiVao_ = 0, uiBuffer_ = 0;
    GLuint quadIndices_ = 0;
    std::size_t quadIndexCapacity_ = 0;
    GLuint white_ = 0;
    GLuint atlas_ = 0;
    glm::ivec2 atlasSize_{0};

    GlResourceCache cache_;
    GlFramebuffer worldTarget_;
    float worldScale_ = 1.0f;
    std::uint64_t framesRendered_ = 0;

    RenderQueue queue_;
    UiDrawList ui_;
    UiBatch uiBatch_;
    UiLayer uiLayer_;
    UiBatch layerBatch_, liveBatch_, spanBatch_;
    GlFramebuffer layerTarget_;
    std::uint32_t atlasGeneration_ = 0;
    struct Group {
        std::size_t draw;  // the run's first draw in the queue
        std::size_t firstInstance, count;
        float nearest;
        GpuMesh* mesh;
    };
    static constexpr std::size_t NotDrawn = static_cast<std::size_t>(-1);
    std::vector<Group> groups_;
    std::vector<std::size_t> blendedInstance_;  // per blended mesh: its instance, or NotDrawn
    glm::vec4 frustum_[6];
    std::vector<Instance> instances_;
    std::vector<SpriteVertex> spriteVertices_;
    glm::mat4 viewProjection_{1.0f};
    Stats stats_;
    // What the world shader last had, so that runs of one material set nothing.
    const Material* boundMaterial_ = nullptr;
    bool boundAdditive_ = false;
};

}  // namespace engine
