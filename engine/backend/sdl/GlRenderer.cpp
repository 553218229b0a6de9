/*
 * Draws one frame of a scene with OpenGL: the world first, at full or reduced resolution, then the
 * interface over it at full resolution. In the world the opaque meshes come before the sky and the
 * blended meshes and sprites, which test against the depth already written. Interface quads are
 * collected in a batch, and those a planner picks are kept in a texture that later frames can lay
 * down again. Init must succeed before the first Render, with the GL context current for both.
 * Sprites and interface quads share one index buffer.
 */
#include "engine/backend/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/app/Log.h"
#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/GlShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

namespace at = shaders::location;

// Quads (sprites, the interface) are drawn from one shared index buffer: two triangles of
// six indices over each four vertices. It starts big enough for a busy screen and doubles.
constexpr std::size_t InitialQuads = 4096;
// Quad q owns vertices 4q to 4q+3 and indices 6q to 6q+5, so a run that starts at quad 10 begins
// at index 60.
constexpr std::size_t IndicesPerQuad = 6, VerticesPerQuad = 4;
// Texture units: what a draw samples, and the interface's glyph atlas beside it.
constexpr GLint TextureUnit = 0, AtlasUnit = 1;
// Below a quarter of the resolution the world is a blur of blocks.
constexpr float MinWorldScale = 0.25f;

// OpenGL takes byte offsets into the bound buffer through parameters that are typed as pointers.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

GlRenderer::GlRenderer(FontLibrary& fonts) : fonts_(fonts), text_(fonts) {}

// The context must still be current here and until the members are gone: the world and layer
// targets delete their own GL objects after this body has run.
GlRenderer::~GlRenderer() {
    const GLuint buffers[] = {instanceBuffer_, spriteBuffer_, uiBuffer_, quadIndices_};
    glDeleteBuffers(std::size(buffers), buffers);
    const GLuint arrays[] = {emptyVao_, spriteVao_, uiVao_};
    glDeleteVertexArrays(std::size(arrays), arrays);
    const GLuint own[] = {white_, atlas_};
    glDeleteTextures(std::size(own), own);
}

bool GlRenderer::Init(std::string& error) {
    // The first program that fails to build stops the chain and leaves its message in `error`; no
    // buffer or texture has been made at that point.
    if (!worldProgram_.Build("mesh", shaders::MeshVertex, shaders::WorldFragment, error) ||
        !spriteProgram_.Build("sprite", shaders::SpriteVertex, shaders::WorldFragment, error) ||
        !skyProgram_.Build("sky", shaders::SkyVertex, shaders::SkyFragment, error) ||
        !uiPrograms_[static_cast<std::size_t>(UiBatch::Program::Plain)].Build(
            "ui plain", shaders::UiVertex, shaders::UiFragment(false, false).c_str(), error) ||
        !uiPrograms_[static_cast<std::size_t>(UiBatch::Program::Shaped)].Build(
            "ui shaped", shaders::UiVertex, shaders::UiFragment(false, true).c_str(), error) ||
        !uiPrograms_[static_cast<std::size_t>(UiBatch::Program::Glyphs)].Build(
            "ui", shaders::UiVertex, shaders::UiFragment(true, true).c_str(), error) ||
        !uiLayerProgram_.Build("ui layer", shaders::UiVertex, shaders::UiLayerFragment, error))
        return false;
    // Sampler units are part of a program's own state, so setting them once is enough. glUniform
    // acts on the program in use, hence the Use() before each.
    for (const GlProgram* p : {&worldProgram_, &spriteProgram_}) {
        p->Use();
        glUniform1i(p->Uniform("uTexture"), TextureUnit);
    }
    for (const GlProgram& p : uiPrograms_) {
        p.Use();
        glUniform1i(p.Uniform("uTexture"), TextureUnit);
        glUniform1i(p.Uniform("uAtlas"), AtlasUnit);
    }
    uiLayerProgram_.Use();
    glUniform1i(uiLayerProgram_.Uniform("uTexture"), TextureUnit);

    // A core profile refuses to draw without a vertex array, even when the vertex shader makes up
    // its own vertices as the sky's does; this one stays without attributes.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &quadIndices_);
    EnsureQuadIndices(InitialQuads);

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteBuffer_);
    glBindVertexArray(spriteVao_);
    // glVertexAttribPointer records whichever buffer is bound here at the time of the call, so
    // this binding has to come before the attribute loop.
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    // This binding is stored in the vertex array itself, so sprite draws only need to bind
    // spriteVao_ to get their indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    // The sprite shader's own order: position, texture coordinates, colour.
    const std::pair<int, std::size_t> spriteAttributes[] = {{3, offsetof(SpriteVertex, position)},
                                                            {2, offsetof(SpriteVertex, uv)},
                                                            {4, offsetof(SpriteVertex, color)}};
    for (GLuint i = 0; i < std::size(spriteAttributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, spriteAttributes[i].first, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              Offset(spriteAttributes[i].second));
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    using V = UiBatch::Vertex;
    // The interface shader's order: its attribute locations are these indices.
    const std::pair<int, std::size_t> uiAttributes[] = {
        {2, offsetof(V, position)}, {2, offsetof(V, uv)},    {4, offsetof(V, color)},
        {4, offsetof(V, local)},    {3, offsetof(V, shape)}, {4, offsetof(V, outline)}};
    for (GLuint i = 0; i < std::size(uiAttributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, uiAttributes[i].first, GL_FLOAT, GL_FALSE, sizeof(V),
                              Offset(uiAttributes[i].second));
    }
    glBindVertexArray(0);

    // One white pixel is bound where a draw has no texture of its own, so that such draws can go
    // through the same textured shaders.
    const std::uint8_t white[] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No storage is given to the atlas texture yet. A size of zero differs from the real atlas,
    // which makes the first UploadAtlas send all of it.
    atlasSize_ = {0, 0};
    // One check covers all the calls above, since OpenGL keeps an error until it is read. An error
    // left unread from before Init would be reported here as well.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Makes the shared index buffer cover at least `quads` quads, and never shrinks it. With 4096
// held, a request for 5000 gives 8192. Growing leaves no vertex array bound, so callers must call
// this before they bind theirs.
void GlRenderer::EnsureQuadIndices(std::size_t quads) {
    if (quads <= quadIndexCapacity_) return;
    std::size_t capacity = std::max(quadIndexCapacity_ * 2, InitialQuads);
    while (capacity < quads) capacity *= 2;
    std::vector<std::uint32_t> indices(capacity * IndicesPerQuad);
    for (std::size_t q = 0; q < capacity; ++q) {
        const auto v = static_cast<std::uint32_t>(q * VerticesPerQuad);
        // Two triangles that share the diagonal from the first to the third corner: quad 1 gets 4,
        // 5, 6 and 4, 6, 7. The corners of a quad must therefore be stored going round its edge.
        const std::uint32_t quad[IndicesPerQuad] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(quad, quad + IndicesPerQuad,
                  indices.begin() + static_cast<std::ptrdiff_t>(q * IndicesPerQuad));
    }
    // The index buffer is part of whichever vertex array is bound; bind none while filling it.
    glBindVertexArray(emptyVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    // The buffer keeps its name when its contents are replaced, so the sprite and interface vertex
    // arrays that recorded it in Init see the larger one without being set up again.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    quadIndexCapacity_ = capacity;
}

// The cache's answer of 0 means there is no texture to bind; the white pixel takes its place, so
// callers get a name they can bind directly.
GLuint GlRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    const GLuint id = cache_.TextureFor(texture);
    return id ? id : white_;
}

// Leaves `p` in use. DrawWorld relies on that by calling this for the sprite program first and the
// world program last, as the mesh draws that follow set uniforms on the latter.
void GlRenderer::SetWorldUniforms(const GlProgram& p) {
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(p.Uniform("uCameraPosition"), 1, glm::value_ptr(queue_.cameraPosition));
    glUniform3fv(p.Uniform("uCameraForward"), 1, glm::value_ptr(queue_.cameraForward));
    glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(Environment::fogColor)));
    // A density of zero is how fog is switched off; no separate flag is passed.
    glUniform1f(p.Uniform("uFogDensity"), Environment::fog ? Environment::fogDensity : 0.0f);
    glUniform3fv(p.Uniform("uToLight"), 1, glm::value_ptr(queue_.toLight));
    // Colour and intensity go over as one product; a scene without a light sends black, which
    // leaves the ambient colour as the only light sent.
    const glm::vec3 light =
        queue_.light ? glm::vec3(queue_.light->color) * queue_.light->intensity : glm::vec3(0.0f);
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(light));
    glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(glm::vec3(Environment::ambientLight)));
}

// Skips the uniforms and the texture when the same material was bound last with the same blending.
// That holds only while the world program is in use and the texture unit is untouched, so code
// that changes either must set boundMaterial_ to null.
void GlRenderer::BindMaterial(const Material& m, bool additive) {
    if (boundMaterial_ == &m && boundAdditive_ == additive) return;
    boundMaterial_ = &m;
    boundAdditive_ = additive;
    const GlProgram& p = worldProgram_;
    glUniform4fv(p.Uniform("uColor"), 1, glm::value_ptr(m.color));
    glUniform4f(p.Uniform("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glUniform1i(p.Uniform("uLit"), m.shading == Material::Shading::Lit ? 1 : 0);  // per vertex
    glUniform1i(p.Uniform("uAdditive"), additive ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + TextureUnit);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.texture));
}

void GlRenderer::ExtractFrustum() {
    // The planes of the view volume from the rows of the view-projection matrix; inside is
    // where every plane's distance is positive.
    const glm::mat4& m = viewProjection_;
    // glm stores matrices by column, so a row is put together from the same component of each of
    // the four columns.
    auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const glm::vec4 w = row(3);
    // A point is in view when -w <= x <= w, and likewise for y and z. Each inequality gives one
    // plane: w + x >= 0 is the left one and w - x >= 0 the right one, then come bottom, top, near
    // and far.
    const glm::vec4 planes[6] = {w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
    // Dividing by the length of the normal turns the plane equation into a distance in world
    // units, which AddInstance needs in order to compare it with a radius.
    for (std::size_t i = 0; i < std::size(planes); ++i)
        frustum_[i] = planes[i] / glm::length(glm::vec3(planes[i]));
}

// Appends the matrices of one mesh to instances_ unless its bounding sphere lies wholly outside
// one of the frustum's planes. True means it was appended, so a caller that needs its index must
// read instances_.size() before the call.
bool GlRenderer::AddInstance(const RenderQueue::MeshDraw& d, const GpuMesh& mesh) {
    const glm::vec3 centre = glm::vec3(d.model * glm::vec4(mesh.centre, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                  glm::length(glm::vec3(d.model[2]))});
    // The longest axis counts, so that unequal scales do not leave the sphere too small: radius 2
    // under scales of 1, 3 and 1 becomes 6.
    const float radius = mesh.radius * scale;
    for (const glm::vec4& plane : frustum_)
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    Instance inst;
    std::copy_n(glm::value_ptr(d.model), 16, inst.model);
    // The inverse transpose keeps normals at right angles to their surface when the scales differ
    // between axes; the model matrix itself would tilt them.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    std::copy_n(glm::value_ptr(normal), 9, inst.normal);
    instances_.push_back(inst);
    return true;
}

// Draws `count` neighbouring entries of the instance buffer, which must already be uploaded. `d`
// stands for all of them: its material and its mirroring apply to the whole draw.
void GlRenderer::DrawMeshes(const RenderQueue::MeshDraw& d, const GpuMesh& mesh, std::size_t firstInstance,
                            std::size_t count) {
    BindMaterial(*d.material, d.material->shading == Material::Shading::Additive);
    // Faces wind counter-clockwise seen from outside; the left-handed view shows that as
    // clockwise on the screen, and a mirroring model matrix turns it back.
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // The start of the range goes into the attribute pointers, so they are set anew for each draw
    // and the draw call itself needs no base instance. A matrix takes one attribute per column.
    const std::size_t base = firstInstance * sizeof(Instance);
    for (GLuint i = 0; i < at::ModelColumns; ++i)
        glVertexAttribPointer(
            at::InstanceModel + i, at::ModelColumns, GL_FLOAT, GL_FALSE, sizeof(Instance),
            Offset(base + offsetof(Instance, model) + i * at::ModelColumns * sizeof(float)));
    for (GLuint i = 0; i < at::NormalColumns; ++i)
        glVertexAttribPointer(
            at::InstanceNormal + i, at::NormalColumns, GL_FLOAT, GL_FALSE, sizeof(Instance),
            Offset(base + offsetof(Instance, normal) + i * at::NormalColumns * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
}

// Returns the lowest row of the sky grid with a corner above the horizon, or SkyGrid.y when there
// is none. A row is bounded by two edges, so if edge 3 is the first to look up, row 2 is returned.
int GlRenderer::FirstSkyRow(const glm::mat4& inverseViewProjection) const {
    // The sky's colour depends on how far a view direction points above the horizon, and is
    // the horizon's colour at and below it: the rows of cells whose corners all look down
    // would draw what the clear already put there.
    for (int row = 0; row < shaders::SkyGrid.y; ++row)
        for (int edge = row; edge <= row + 1; ++edge)
            for (int column = 0; column <= shaders::SkyGrid.x; ++column) {
                // Edge 0 maps to -1, the bottom of the screen, and edge SkyGrid.y to 1, the top.
                const glm::vec2 ndc = glm::vec2(column, edge) / glm::vec2(shaders::SkyGrid) * 2.0f - 1.0f;
                // The corner is taken on the far plane and brought back to world space; the
                // division by w below undoes the perspective before the camera's position is
                // subtracted.
                const glm::vec4 far = inverseViewProjection * glm::vec4(ndc, 1.0f, 1.0f);
                if ((glm::vec3(far) / far.w - queue_.cameraPosition).y > 0.0f) return row;
            }
    return shaders::SkyGrid.y;
}

void GlRenderer::DrawSky() {
    const Material& sky = *Environment::skyMaterial;
    const glm::mat4 inverse = glm::inverse(viewProjection_);
    const int firstRow = FirstSkyRow(inverse);
    // The whole view looks at or below the horizon, where the clear has already put the right
    // colour.
    if (firstRow >= shaders::SkyGrid.y) return;
    skyProgram_.Use();
    glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(skyProgram_.Uniform("uCameraPosition"), 1, glm::value_ptr(queue_.cameraPosition));
    glUniform4fv(skyProgram_.Uniform("uZenith"), 1, glm::value_ptr(sky.color));
    glUniform4fv(skyProgram_.Uniform("uHorizon"), 1, glm::value_ptr(sky.secondaryColor));
    glUniform2i(skyProgram_.Uniform("uGrid"), shaders::SkyGrid.x, shaders::SkyGrid.y);
    glUniform1i(skyProgram_.Uniform("uFirstRow"), firstRow);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);  // only where nothing was drawn: the depth there is still the far plane
    glDepthMask(GL_FALSE);
    // Culling stays off afterwards; DrawBlended sets it for itself before each mesh and each
    // change to sprites.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    // No vertex buffer is read: the count alone drives the vertex shader. A grid of 10 by 6 cells
    // with first row 4, for example, would draw 10 * 2 cells.
    glDrawArrays(GL_TRIANGLES, 0,
                 shaders::SkyGrid.x * (shaders::SkyGrid.y - firstRow) * shaders::VerticesPerCell);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats_.drawCalls;
}

// Goes through the blended queue twice. The first pass puts the corners of all sprites into one
// buffer, the second draws in queue order and joins neighbouring sprites of equal texture and
// blending into one call. The order is kept because the result of blending depends on it.
void GlRenderer::DrawBlended() {
    spriteVertices_.clear();
    for (const auto& b : queue_.blended) {
        if (b.kind != RenderQueue::Blended::Kind::Sprite) continue;
        const RenderQueue::SpriteDraw& s = queue_.sprites[b.index];
        const glm::vec4 uv = s.sprite->uvRect;
        // uvRect holds a corner and a size: (0.5, 0, 0.25, 1) spans u from 0.5 to 0.75. The order
        // here must match the order of s.corners.
        const glm::vec2 uvs[4] = {
            {uv.x, uv.y}, {uv.x + uv.z, uv.y}, {uv.x + uv.z, uv.y + uv.w}, {uv.x, uv.y + uv.w}};
        for (std::size_t i = 0; i < 4; ++i) spriteVertices_.push_back({s.corners[i], uvs[i], s.color});
    }
    if (!spriteVertices_.empty()) {
        EnsureQuadIndices(spriteVertices_.size() / VerticesPerQuad);
        glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVertices_.size() * sizeof(SpriteVertex)),
                     spriteVertices_.data(), GL_STREAM_DRAW);
    }

    glEnable(GL_BLEND);
    // Blended things are still hidden by the opaque ones in front, but write no depth, so they
    // cannot cut holes into one another.
    glDepthMask(GL_FALSE);
    bool spriteState = false;
    GLuint runTexture = 0;
    bool runAdditive = false;
    // spriteCursor counts the sprites met in the second pass and so is the quad number in the
    // buffer; it is right only as long as both passes meet the sprites in the same order.
    std::size_t runFirst = 0, runCount = 0, spriteCursor = 0;
    // Additive draws add their colour to the background without dimming it. The others mix by
    // alpha, with separate factors for the alpha channel so that it builds up coverage: 0.5 over
    // 0.5 gives 0.75.
    auto blendFor = [](bool additive) {
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
    // Draws the pending run and empties it. With no run pending it does nothing, so it can be
    // called at every change of state.
    auto flush = [&]() {
        if (!runCount) return;
        blendFor(runAdditive);
        glUniform1i(spriteProgram_.Uniform("uAdditive"), runAdditive ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, runTexture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(runCount * IndicesPerQuad), GL_UNSIGNED_INT,
                       Offset(runFirst * IndicesPerQuad * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        runCount = 0;
    };
    for (const auto& b : queue_.blended) {
        if (b.kind == RenderQueue::Blended::Kind::Mesh) {
            // Sprites queued before this mesh must reach the screen before it does.
            flush();
            if (spriteState) {
                worldProgram_.Use();
                // The sprites have bound textures of their own on the same unit, so the next
                // BindMaterial must not take its shortcut.
                boundMaterial_ = nullptr;
                spriteState = false;
            }
            // The mesh was out of view or had nothing on the GPU, and so has no entry in the
            // instance buffer.
            if (blendedInstance_[b.index] == NotDrawn) continue;
            const RenderQueue::MeshDraw& d = queue_.blendedMeshes[b.index];
            blendFor(d.material->shading == Material::Shading::Additive);
            glEnable(GL_CULL_FACE);
            DrawMeshes(d, cache_.At(d.mesh), blendedInstance_[b.index], 1);
            continue;
        }
        const RenderQueue::SpriteDraw& s = queue_.sprites[b.index];
        if (!spriteState) {
            spriteProgram_.Use();
            glBindVertexArray(spriteVao_);
            glDisable(GL_CULL_FACE);
            glActiveTexture(GL_TEXTURE0 + TextureUnit);
            spriteState = true;
            boundMaterial_ = nullptr;
        }
        const GLuint texture = TextureFor(s.sprite->texture);
        // Textures A, A, B, A give three draws: quads 0 and 1, quad 2, quad 3. Joining the last A
        // with the first two would change the order of blending.
        if (runCount && (texture != runTexture || s.additive != runAdditive)) flush();
        if (!runCount) {
            runTexture = texture;
            runAdditive = s.additive;
            runFirst = spriteCursor;
        }
        ++runCount;
        ++spriteCursor;
    }
    // The last run has no successor to trigger its drawing.
    flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Brings the GL texture up to date with the glyph atlas in memory: all of it when the size
// changed, otherwise just the band of changed rows, and nothing when that band is empty.
void GlRenderer::UploadAtlas() {
    GlyphAtlas& atlas = fonts_.Atlas();
    const GlyphAtlas::Dirty dirty = atlas.TakeDirty();
    if (!dirty.resized && dirty.first >= dirty.last && atlasSize_ == atlas.Size()) return;
    glActiveTexture(GL_TEXTURE0 + AtlasUnit);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The rows are packed at two bytes a pixel; the default alignment of 4 would expect padding
    // after rows whose length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const glm::ivec2 size = atlas.Size();
    if (dirty.resized || atlasSize_ != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, size.x, size.y, 0, GL_RG, GL_UNSIGNED_BYTE,
                     atlas.Pixels().data());
        atlasSize_ = size;
        // DrawUi compares this count before and after the call to learn that the whole atlas was
        // sent again. The partial path below does not count, so added glyphs alone do not make the
        // layer invalid.
        ++stats_.textureUploads;
    } else {
        // Whole rows are sent: with a width of 512 and dirty rows 10 up to but not including 14,
        // four rows go over, starting at byte 10 * 512 * 2 = 10240.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.first, size.x, dirty.last - dirty.first, GL_RG,
                        GL_UNSIGNED_BYTE,
                        atlas.Pixels().data() +
                            static_cast<std::size_t>(dirty.first) * static_cast<std::size_t>(size.x) * 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The rest of the renderer binds its textures without choosing a unit each time, and expects
    // this one to be active.
    glActiveTexture(GL_TEXTURE0 + TextureUnit);
}

// Turns the gathered items into quads in their order, then draws them directly or with the help of
// the layer. Adding text can put glyphs into the atlas, so the atlas is uploaded after the loop
// and before the first draw.
void GlRenderer::DrawUi(glm::ivec2 size) {
    uiBatch_.Clear();
    for (const UiDrawList::Item& item : ui_.items) {
        if (item.kind == UiDrawList::Item::Kind::Text) {
            text_.Add(item, uiBatch_);
            continue;
        }
        const Image& image = item.AsImage();
        const UiDrawList::ImageArea area = UiDrawList::ImageGeometry(image, item.rect);
        if (area.rect.z <= 0.0f || area.rect.w <= 0.0f) continue;
        // The lengths of the transform's axes tell how many pixels one local unit covers. Sizes
        // for the rounded shapes are given in pixels: an image 100 wide at scale 2 gets a half
        // size of 100.
        const glm::vec2 axisScale{glm::length(glm::vec3(item.toScreen[0])),
                                  glm::length(glm::vec3(item.toScreen[1]))};
        // The centre is that of the item's full rectangle, not of the drawn area, so an area that
        // covers just a part is cut out of the full shape instead of getting rounded corners of
        // its own.
        const glm::vec2 centre{item.rect.x + item.rect.z * 0.5f, item.rect.y + item.rect.w * 0.5f};
        const glm::vec2 local[4] = {{area.rect.x, area.rect.y},
                                    {area.rect.x + area.rect.z, area.rect.y},
                                    {area.rect.x + area.rect.z, area.rect.y + area.rect.w},
                                    {area.rect.x, area.rect.y + area.rect.w}};
        UiBatch::Quad q;
        for (std::size_t i = 0; i < 4; ++i) {
            q.corners[i] = glm::vec2(item.toScreen * glm::vec4(local[i], 0.0f, 1.0f));
            q.local[i] = (local[i] - centre) * axisScale;
        }
        q.uvRect = area.uvRect;
        q.color = image.color;
        // The item's alpha replaces the one in the image's colour; the two are not multiplied
        // here.
        q.color.a = item.alpha;
        q.halfSize = glm::vec2(item.rect.z, item.rect.w) * 0.5f * axisScale;
        if (image.shape == Image::Shape::Rounded) {
            q.shape = UiBatch::Shape::Rounded;
            // The smaller scale is used, so a radius of 5 under scales of 2 and 3 becomes 10 and
            // the corners stay round.
            q.radius = image.cornerRadius * std::min(axisScale.x, axisScale.y);
        } else if (image.shape == Image::Shape::Circle) {
            q.shape = UiBatch::Shape::Ellipse;
        }
        q.texture = image.sprite ? TextureFor(image.sprite->texture) : white_;
        uiBatch_.Add(q);
    }
    if (uiBatch_.QuadCount() == 0) return;
    // Textures re-sent (or an atlas that forgot its glyphs) may have changed the layer's pixels.
    bool invalidate = cache_.TextureUploads() > 0 || fonts_.Atlas().Generation() != atlasGeneration_;
    atlasGeneration_ = fonts_.Atlas().Generation();
    const int uploads = stats_.textureUploads;
    UploadAtlas();
    invalidate = invalidate || stats_.textureUploads != uploads;
    // The planner's answers used below (Used, InLayer, Redraw, Spans) refer to the quads of this
    // call, by their index in uiBatch_.
    uiLayer_.Plan(uiBatch_.Quads(), size, invalidate);
    // Frees the layer's memory once it has gone unused for long enough. Release sets its size to
    // zero, so the next use finds a mismatch and creates it again.
    if (uiLayer_.FramesUnused() >= UiLayer::StableFrames && layerTarget_.Id()) layerTarget_.Release();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The screen size has to be set in each program, because uniforms are not shared between them.
    for (const GlProgram& p : uiPrograms_) {
        p.Use();
        glUniform2f(p.Uniform("uScreen"), static_cast<float>(size.x), static_cast<float>(size.y));
    }
    glActiveTexture(GL_TEXTURE0 + AtlasUnit);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glActiveTexture(GL_TEXTURE0 + TextureUnit);
    if (!uiLayer_.Used()) {
        DrawUiBatch(uiBatch_);
    } else {
        layerBatch_.Clear();
        liveBatch_.Clear();
        const std::vector<UiBatch::Quad>& quads = uiBatch_.Quads();
        // Both lists keep the order of the quads, but the live ones all end up above the layer.
        // The picture is right only if the planner puts no quad in the layer that should cover a
        // live one.
        for (std::size_t i = 0; i < quads.size(); ++i)
            (uiLayer_.InLayer(i) ? layerBatch_ : liveBatch_).Add(quads[i]);
        stats_.layerQuads = static_cast<int>(layerBatch_.QuadCount());
        if (DrawUiLayer(size, uiLayer_.Redraw())) {
            if (liveBatch_.QuadCount() > 0) DrawUiBatch(liveBatch_);
        } else {
            // Without a layer target everything is drawn directly, in the original order, and the
            // statistics say that no quad came from the layer.
            stats_.layerQuads = 0;
            DrawUiBatch(uiBatch_);
        }
    }
    glDisable(GL_BLEND);
}

// Uploads the batch and draws it run by run. The buffer's contents are replaced on each call, so
// several batches can use it in one frame, one after the other. Blending and the screen size must
// be set beforehand.
void GlRenderer::DrawUiBatch(const UiBatch& batch) {
    EnsureQuadIndices(batch.QuadCount());
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(UiBatch::Vertex)),
                 batch.Vertices().data(), GL_STREAM_DRAW);
    // This is one past the last program and matches none, so the first run selects its program
    // whatever was in use before.
    std::size_t inUse = UiBatch::Programs;
    for (const UiBatch::Run& run : batch.Runs()) {
        if (const auto program = static_cast<std::size_t>(run.program); program != inUse) {
            uiPrograms_[program].Use();
            inUse = program;
        }
        glBindTexture(GL_TEXTURE_2D, run.texture ? run.texture : white_);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * IndicesPerQuad), GL_UNSIGNED_INT,
            Offset(static_cast<std::size_t>(run.firstQuad) * IndicesPerQuad * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
    }
}

bool GlRenderer::DrawUiLayer(glm::ivec2 size, bool redraw) {
    if (layerTarget_.Size() != size) {
        if (!layerTarget_.CreateSampled(size)) return false;
        // A new texture has undefined contents, so it must be filled even if the planner saw no
        // reason to redraw.
        redraw = true;
    }
    if (redraw) {
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        layerTarget_.Bind();
        // Places that no layer quad covers must stay fully transparent, or laying the texture down
        // would darken the world behind them.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The same blending as on the screen leaves colours multiplied by their alpha and the
        // alpha the screen would have gained, so laying it over gives the same picture.
        DrawUiBatch(layerBatch_);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        stats_.layerRedrawn = true;
    }
    // Just the areas the planner lists, each a corner and a size, are laid over the screen, which
    // spares blending the empty parts of the texture.
    spanBatch_.Clear();
    for (const glm::ivec4& span : uiLayer_.Spans()) {
        UiBatch::Quad q;
        const glm::vec2 a(span.x, span.y), b(span.x + span.z, span.y + span.w);
        q.corners = {a, glm::vec2(b.x, a.y), b, glm::vec2(a.x, b.y)};
        spanBatch_.Add(q);
    }
    EnsureQuadIndices(spanBatch_.QuadCount());
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(spanBatch_.Vertices().size() * sizeof(UiBatch::Vertex)),
                 spanBatch_.Vertices().data(), GL_STREAM_DRAW);
    uiLayerProgram_.Use();
    glUniform2f(uiLayerProgram_.Uniform("uScreen"), static_cast<float>(size.x), static_cast<float>(size.y));
    glBindTexture(GL_TEXTURE_2D, layerTarget_.ColorTexture());
    // The layer's colours already carry their alpha: half-transparent red is stored as (0.5, 0, 0,
    // 0.5). Multiplying by alpha again would bring the red down to 0.25.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(spanBatch_.QuadCount() * IndicesPerQuad),
                   GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    // The live quads drawn next rely on the usual blending of the interface.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

// Draws the gathered world into the bound framebuffer, whose viewport and clear Render has dealt
// with. It needs a camera; `gradient` says whether the sky is drawn as well.
void GlRenderer::DrawWorld(bool gradient) {
    viewProjection_ = queue_.projection * queue_.view;

    ExtractFrustum();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    SetWorldUniforms(spriteProgram_);
    // Sprites carry their colour in each vertex, so the uniform is plain white.
    glUniform4f(spriteProgram_.Uniform("uColor"), 1, 1, 1, 1);
    SetWorldUniforms(worldProgram_);

    // Runs of one mesh and material, the copies in view instanced together; the runs go
    // nearest first, so that what lies behind (the sea under everything) fails the depth
    // test before it is shaded.
    instances_.clear();
    groups_.clear();
    const auto& opaque = queue_.opaque;
    for (std::size_t i = 0; i < opaque.size();) {
        // Only neighbours in the queue are joined, so its order decides how long the runs get.
        // Mirrored copies need the other winding and therefore a run of their own.
        std::size_t j = i + 1;
        while (j < opaque.size() && opaque[j].material == opaque[i].material &&
               opaque[j].mesh == opaque[i].mesh && opaque[j].mirrored == opaque[i].mirrored)
            ++j;
        if (GpuMesh* mesh = cache_.MeshFor(opaque[i].renderer->mesh)) {
            // The instances of a run lie next to each other, so a start and a count describe them.
            // The group keeps a pointer to its mesh, which later MeshFor calls must leave in
            // place.
            Group g{i, instances_.size(), 0, std::numeric_limits<float>::max(), mesh};
            for (std::size_t k = i; k < j; ++k)
                if (AddInstance(opaque[k], *mesh))
                    g.nearest = std::min(g.nearest, opaque[k].depth), ++g.count;
            // A run whose copies are all out of view is dropped and costs no draw call.
            if (g.count) groups_.push_back(g);
        }
        i = j;
    }
    blendedInstance_.assign(queue_.blendedMeshes.size(), NotDrawn);
    for (std::size_t k = 0; k < queue_.blendedMeshes.size(); ++k)
        if (GpuMesh* mesh = cache_.MeshFor(queue_.blendedMeshes[k].renderer->mesh)) {
            // The index is noted before AddInstance appends, and stored only if it did.
            const std::size_t at = instances_.size();
            if (AddInstance(queue_.blendedMeshes[k], *mesh)) blendedInstance_[k] = at;
        }
    stats_.meshesDrawn = static_cast<int>(instances_.size());
    if (!instances_.empty()) {
        // Opaque and blended instances go over in one upload, which must come before the first
        // DrawMeshes.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                     instances_.data(), GL_STREAM_DRAW);
    }
    // Sorting moves the groups but not their instances; each group takes its start index along.
    std::sort(groups_.begin(), groups_.end(),
              [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
    for (const Group& g : groups_) DrawMeshes(opaque[g.draw], *g.mesh, g.firstInstance, g.count);
    // DrawMeshes leaves the winding of its last mesh behind; this is OpenGL's default again.
    glFrontFace(GL_CCW);
    if (gradient) DrawSky();
    DrawBlended();
    glFrontFace(GL_CCW);
}

void GlRenderer::WarmUpScaledWorld() {
    // llvmpipe compiles the shader of a scaling blit the first time one is drawn, 30 to 50 ms;
    // one from a tiny picture of the same kind (odd sizes, as the world's at a lower scale
    // are) has it done in a frame of the start, where the clear then covers it, rather than in
    // the frame the automatic scale first steps down.
    constexpr int Probe = 3;
    GlFramebuffer probe;
    if (!probe.Create({Probe, Probe})) return;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, probe.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    // Three pixels onto two forces a real scaling; equal sizes would be a plain copy.
    glBlitFramebuffer(0, 0, Probe, Probe, 0, 0, Probe - 1, Probe - 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

// Keeps the scale between 0.25 and 1: 0.1 becomes 0.25 and 3 becomes 1. NaN and infinity give full
// resolution; a NaN would otherwise pass through the clamp.
void GlRenderer::SetWorldScale(float scale) {
    worldScale_ = std::isfinite(scale) ? std::clamp(scale, MinWorldScale, 1.0f) : 1.0f;
}

void GlRenderer::Render(const Scene& scene, glm::ivec2 size) {
    stats_ = {};
    // A material may have changed since the last frame while keeping its address, so the first
    // BindMaterial must set everything.
    boundMaterial_ = nullptr;
    queue_.Gather(scene, glm::vec2(size));
    ui_.Gather(scene, glm::vec2(size));

    const Material* sky = Environment::skyMaterial.get();
    const bool gradient = sky && sky->shading == Material::Shading::SkyGradient;
    Color clear = queue_.camera ? queue_.camera->backgroundColor : colors::Black;
    // Under a gradient sky the clear is its horizon colour, which is all the sky shows at
    // and below the horizon; the sky is drawn only above it.
    if (queue_.camera && sky) clear = gradient ? sky->secondaryColor : sky->color;
    // Not in the first frame, which should show at once.
    if (++framesRendered_ == 2) WarmUpScaledWorld();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    // glClear obeys the depth mask; with it off, the depth of the last frame would remain.
    glDepthMask(GL_TRUE);

    // At scale 0.5 a size of 1920 by 1080 gives 960 by 540. The lower bound of 1 keeps a tiny
    // window from asking for an empty picture.
    const glm::ivec2 worldSize =
        glm::max(glm::ivec2(glm::round(glm::vec2(size) * worldScale_)), glm::ivec2(1));
    GLint target = 0;
    bool scaled = queue_.camera && worldSize != size;
    if (scaled) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        if (worldTarget_.Size() != worldSize && !worldTarget_.Create(worldSize)) {
            Log::Warning(
                "the driver refused a picture for the world at a lower resolution; drawing it in full");
            // The full scale stays until SetWorldScale is called again, so the refused size is not
            // requested in every frame.
            worldScale_ = 1.0f;
            scaled = false;
        }
        if (scaled) worldTarget_.Bind();
    }
    glViewport(0, 0, scaled ? worldSize.x : size.x, scaled ? worldSize.y : size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the frame is a black clear with the interface over it.
    if (queue_.camera) DrawWorld(gradient);
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, worldTarget_.Id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        // Nearest, not linear: a software rasteriser's blit then copies pixels instead of
        // filtering each, and the world's low-poly flat faces stay as crisp.
        glBlitFramebuffer(0, 0, worldSize.x, worldSize.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        // The interface is laid out for the full size, so the viewport of the smaller world must
        // not remain.
        glViewport(0, 0, size.x, size.y);
        ++stats_.drawCalls;
    }
    DrawUi(size);
    glBindVertexArray(0);

    text_.EndFrame();
    // The cache's counts are read before its EndFrame. The texture count is added to, not set,
    // because UploadAtlas may already have counted the atlas.
    stats_.meshUploads = cache_.MeshUploads();
    stats_.textureUploads += cache_.TextureUploads();
    cache_.EndFrame();
}

}  // namespace engine
