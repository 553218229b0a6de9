#include "engine/backend/sdl/GlRenderer.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/app/Log.h"
#include "engine/backend/sdl/FontLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

// Meshes and sprites share the fragment shader: colour × vertex colour × texture, lit when
// asked, then exponential-squared fog (additive things fade to nothing instead).
constexpr const char* WorldFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uLit;
uniform int uAdditive;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    vec4 c = uColor * vColor * texture(uTexture, vUv);
    if (uLit == 1) {
        float diffuse = max(dot(normalize(vNormal), uToLight), 0.0);
        c.rgb *= uAmbient + uLightColor * diffuse;
    }
    float f = uFogDensity * distance(vWorld, uCameraPosition);
    float visibility = exp(-f * f);
    if (uAdditive == 1) c.rgb *= visibility;
    else c.rgb = mix(uFogColor, c.rgb, visibility);
    fragColor = c;
}
)";

constexpr const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = aColor;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* SpriteVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vWorld = aPosition;
    vNormal = vec3(0.0, 1.0, 0.0);
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// One triangle over the whole screen; the fragment finds its view direction and blends the
// horizon colour up to the zenith colour.
constexpr const char* SkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* SkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uZenith;
uniform vec4 uHorizon;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float t = sqrt(clamp(dir.y, 0.0, 1.0));
    fragColor = vec4(mix(uHorizon.rgb, uZenith.rgb, t), 1.0);
}
)";

constexpr const char* UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocal;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocal;
flat out vec3 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are cut by their signed distance in pixels, which gives a one-pixel smooth edge.
constexpr const char* UiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vLocal;
flat in vec3 vShape;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
void main() {
    vec4 c = vColor;
    if (vShape.z > 0.5) c.a *= texture(uAtlas, vUv / vec2(textureSize(uAtlas, 0))).r;
    else c *= texture(uTexture, vUv);
    if (vShape.y > 0.5) {
        vec2 halfSize = max(vLocal.zw, vec2(0.5));
        vec2 p = vLocal.xy;
        float d;
        if (vShape.y > 1.5) {
            d = (length(p / halfSize) - 1.0) * min(halfSize.x, halfSize.y);
        } else {
            float r = min(vShape.x, min(halfSize.x, halfSize.y));
            vec2 q = abs(p) - (halfSize - r);
            d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        }
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

constexpr std::size_t InitialQuads = 4096;

void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

}  // namespace

GlRenderer::GlRenderer(FontLibrary& fonts) : fonts_(fonts), text_(fonts) {}

GlRenderer::~GlRenderer() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    const GLuint buffers[] = {instanceBuffer_, spriteBuffer_, uiBuffer_, quadIndices_};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[] = {emptyVao_, spriteVao_, uiVao_};
    glDeleteVertexArrays(3, arrays);
    const GLuint own[] = {white_, atlas_};
    glDeleteTextures(2, own);
}

bool GlRenderer::Init(std::string& error) {
    if (!worldProgram_.Build("mesh", MeshVertex, WorldFragment, error) ||
        !spriteProgram_.Build("sprite", SpriteVertexSource, WorldFragment, error) ||
        !skyProgram_.Build("sky", SkyVertex, SkyFragment, error) || !uiProgram_.Build("ui", UiVertex, UiFragment, error))
        return false;
    for (const GlProgram* p : {&worldProgram_, &spriteProgram_}) {
        p->Use();
        glUniform1i(p->Uniform("uTexture"), 0);
    }
    uiProgram_.Use();
    glUniform1i(uiProgram_.Uniform("uTexture"), 0);
    glUniform1i(uiProgram_.Uniform("uAtlas"), 1);

    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &quadIndices_);
    EnsureQuadIndices(InitialQuads);

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteBuffer_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, color)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    using V = UiBatch::Vertex;
    const std::pair<int, std::size_t> uiAttributes[] = {
        {2, offsetof(V, position)}, {2, offsetof(V, uv)}, {4, offsetof(V, color)}, {4, offsetof(V, local)},
        {3, offsetof(V, shape)}};
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, uiAttributes[i].first, GL_FLOAT, GL_FALSE, sizeof(V), Offset(uiAttributes[i].second));
    }
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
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
    atlasSize_ = {0, 0};
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::EnsureQuadIndices(std::size_t quads) {
    if (quads <= quadIndexCapacity_) return;
    std::size_t capacity = std::max(quadIndexCapacity_ * 2, InitialQuads);
    while (capacity < quads) capacity *= 2;
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        const auto v = static_cast<std::uint32_t>(q * 4);
        const std::uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // The index buffer is part of whichever vertex array is bound; bind none while filling it.
    glBindVertexArray(emptyVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    quadIndexCapacity_ = capacity;
}

void GlRenderer::Upload(GpuTexture& gpu, const Texture& texture) {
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
        // Mipmaps keep a tiled sea from shimmering towards the horizon.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    gpu.version = texture.version;
    gpu.filter = texture.filter;
    gpu.wrap = texture.wrap;
    ++stats_.textureUploads;
}

GLuint GlRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->pixels.size() != static_cast<std::size_t>(texture->width) * texture->height * 4)
        return white_;
    GpuTexture& gpu = textures_[texture.get()];
    // An expired source means another texture now lives at this address.
    if (!gpu.id || gpu.source.expired() || gpu.version != texture->version || gpu.filter != texture->filter ||
        gpu.wrap != texture->wrap) {
        gpu.source = texture;
        Upload(gpu, *texture);
    }
    return gpu.id;
}

void GlRenderer::Upload(GpuMesh& gpu, const Mesh& mesh) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        using V = Mesh::Vertex;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, uv)));
        for (GLuint loc = 4; loc <= 10; ++loc) {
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
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size() / 3 * 3);
    gpu.version = mesh.version;
    ++stats_.meshUploads;
}

GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    GpuMesh& gpu = meshes_[mesh.get()];
    if (gpu.vao && !gpu.source.expired() && gpu.version == mesh->version) return gpu.indexCount > 0 ? &gpu : nullptr;
    gpu.source = mesh;
    const auto count = mesh->vertices.size();
    if (std::any_of(mesh->indices.begin(), mesh->indices.end(), [count](std::uint32_t i) { return i >= count; })) {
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

void GlRenderer::Sweep() {
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        glDeleteTextures(1, &entry.second.id);
        return true;
    });
    std::erase_if(meshes_, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        const GpuMesh& m = entry.second;
        glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        return true;
    });
}

void GlRenderer::SetWorldUniforms(const GlProgram& p) {
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform3fv(p.Uniform("uCameraPosition"), 1, glm::value_ptr(queue_.cameraPosition));
    glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(Environment::fogColor)));
    glUniform1f(p.Uniform("uFogDensity"), Environment::fog ? Environment::fogDensity : 0.0f);
    glUniform3fv(p.Uniform("uToLight"), 1, glm::value_ptr(queue_.toLight));
    const glm::vec3 light = queue_.light ? glm::vec3(queue_.light->color) * queue_.light->intensity : glm::vec3(0.0f);
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(light));
    glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(glm::vec3(Environment::ambientLight)));
}

void GlRenderer::BindMaterial(const Material& m, bool additive) {
    if (boundMaterial_ == &m && boundAdditive_ == additive) return;
    boundMaterial_ = &m;
    boundAdditive_ = additive;
    const GlProgram& p = worldProgram_;
    glUniform4fv(p.Uniform("uColor"), 1, glm::value_ptr(m.color));
    glUniform4f(p.Uniform("uUvTransform"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glUniform1i(p.Uniform("uLit"), m.shading == Material::Shading::Lit ? 1 : 0);
    glUniform1i(p.Uniform("uAdditive"), additive ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(m.texture));
}

void GlRenderer::DrawMeshes(const std::vector<RenderQueue::MeshDraw>& draws, std::size_t first, std::size_t count,
                            std::size_t instanceBase) {
    const RenderQueue::MeshDraw& d = draws[first];
    GpuMesh* mesh = MeshFor(d.renderer->mesh);
    if (!mesh) return;
    BindMaterial(*d.material, d.material->shading == Material::Shading::Additive);
    // Faces wind counter-clockwise seen from outside; the left-handed view shows that as
    // clockwise on the screen, and a mirroring model matrix turns it back.
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = instanceBase * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + offsetof(Instance, model) + i * 4 * sizeof(float)));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + offsetof(Instance, normal) + i * 3 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
}

void GlRenderer::DrawSky(glm::ivec2 size) {
    (void)size;
    const Material& sky = *Environment::skyMaterial;
    skyProgram_.Use();
    glUniformMatrix4fv(skyProgram_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection_)));
    glUniform3fv(skyProgram_.Uniform("uCameraPosition"), 1, glm::value_ptr(queue_.cameraPosition));
    glUniform4fv(skyProgram_.Uniform("uZenith"), 1, glm::value_ptr(sky.color));
    glUniform4fv(skyProgram_.Uniform("uHorizon"), 1, glm::value_ptr(sky.secondaryColor));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
}

void GlRenderer::DrawBlended() {
    spriteVertices_.clear();
    for (const auto& b : queue_.blended) {
        if (b.kind != RenderQueue::Blended::Kind::Sprite) continue;
        const RenderQueue::SpriteDraw& s = queue_.sprites[b.index];
        const glm::vec4 uv = s.sprite->uvRect;
        const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.z, uv.y}, {uv.x + uv.z, uv.y + uv.w}, {uv.x, uv.y + uv.w}};
        for (int i = 0; i < 4; ++i) spriteVertices_.push_back({s.corners[i], uvs[i], s.color});
    }
    if (!spriteVertices_.empty()) {
        EnsureQuadIndices(spriteVertices_.size() / 4);
        glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVertices_.size() * sizeof(SpriteVertex)),
                     spriteVertices_.data(), GL_STREAM_DRAW);
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    bool spriteState = false;
    GLuint runTexture = 0;
    bool runAdditive = false;
    std::size_t runFirst = 0, runCount = 0, spriteCursor = 0;
    auto blendFor = [](bool additive) {
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
    auto flush = [&]() {
        if (!runCount) return;
        blendFor(runAdditive);
        glUniform1i(spriteProgram_.Uniform("uAdditive"), runAdditive ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, runTexture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(runCount * 6), GL_UNSIGNED_INT,
                       Offset(runFirst * 6 * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        runCount = 0;
    };
    const std::size_t blendedInstanceBase = queue_.opaque.size();
    for (const auto& b : queue_.blended) {
        if (b.kind == RenderQueue::Blended::Kind::Mesh) {
            flush();
            if (spriteState) {
                worldProgram_.Use();
                boundMaterial_ = nullptr;
                spriteState = false;
            }
            const Material& m = *queue_.blendedMeshes[b.index].material;
            blendFor(m.shading == Material::Shading::Additive);
            glEnable(GL_CULL_FACE);
            DrawMeshes(queue_.blendedMeshes, b.index, 1, blendedInstanceBase + b.index);
            continue;
        }
        const RenderQueue::SpriteDraw& s = queue_.sprites[b.index];
        if (!spriteState) {
            spriteProgram_.Use();
            glBindVertexArray(spriteVao_);
            glDisable(GL_CULL_FACE);
            glActiveTexture(GL_TEXTURE0);
            spriteState = true;
            boundMaterial_ = nullptr;
        }
        const GLuint texture = TextureFor(s.sprite->texture);
        if (runCount && (texture != runTexture || s.additive != runAdditive)) flush();
        if (!runCount) {
            runTexture = texture;
            runAdditive = s.additive;
            runFirst = spriteCursor;
        }
        ++runCount;
        ++spriteCursor;
    }
    flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::UploadAtlas() {
    GlyphAtlas& atlas = fonts_.Atlas();
    const GlyphAtlas::Dirty dirty = atlas.TakeDirty();
    if (!dirty.resized && dirty.first >= dirty.last && atlasSize_ == atlas.Size()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const glm::ivec2 size = atlas.Size();
    if (dirty.resized || atlasSize_ != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size.x, size.y, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.Pixels().data());
        atlasSize_ = size;
        ++stats_.textureUploads;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.first, size.x, dirty.last - dirty.first, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.Pixels().data() + static_cast<std::size_t>(dirty.first) * size.x);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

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
        const glm::vec2 axisScale{glm::length(glm::vec3(item.toScreen[0])), glm::length(glm::vec3(item.toScreen[1]))};
        const glm::vec2 centre{item.rect.x + item.rect.z * 0.5f, item.rect.y + item.rect.w * 0.5f};
        const glm::vec2 local[4] = {{area.rect.x, area.rect.y},
                                    {area.rect.x + area.rect.z, area.rect.y},
                                    {area.rect.x + area.rect.z, area.rect.y + area.rect.w},
                                    {area.rect.x, area.rect.y + area.rect.w}};
        UiBatch::Quad q;
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = glm::vec2(item.toScreen * glm::vec4(local[i], 0.0f, 1.0f));
            q.local[i] = (local[i] - centre) * axisScale;
        }
        q.uvRect = area.uvRect;
        q.color = image.color;
        q.color.a = item.alpha;
        q.halfSize = glm::vec2(item.rect.z, item.rect.w) * 0.5f * axisScale;
        if (image.shape == Image::Shape::Rounded) {
            q.shape = UiBatch::Shape::Rounded;
            q.radius = image.cornerRadius * std::min(axisScale.x, axisScale.y);
        } else if (image.shape == Image::Shape::Circle) {
            q.shape = UiBatch::Shape::Ellipse;
        }
        q.texture = image.sprite ? TextureFor(image.sprite->texture) : white_;
        uiBatch_.Add(q);
    }
    if (uiBatch_.QuadCount() == 0) return;
    UploadAtlas();
    EnsureQuadIndices(uiBatch_.QuadCount());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiProgram_.Use();
    glUniform2f(uiProgram_.Uniform("uScreen"), static_cast<float>(size.x), static_cast<float>(size.y));
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiBatch_.Vertices().size() * sizeof(UiBatch::Vertex)),
                 uiBatch_.Vertices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch::Run& run : uiBatch_.Runs()) {
        glBindTexture(GL_TEXTURE_2D, run.texture ? run.texture : white_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       Offset(static_cast<std::size_t>(run.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
    }
    glDisable(GL_BLEND);
}

void GlRenderer::Render(const Scene& scene, glm::ivec2 size) {
    ++frame_;
    stats_ = {};
    boundMaterial_ = nullptr;
    queue_.Gather(scene, glm::vec2(size));
    ui_.Gather(scene, glm::vec2(size));

    glViewport(0, 0, size.x, size.y);
    const Material* sky = Environment::skyMaterial.get();
    const bool gradient = sky && sky->shading == Material::Shading::SkyGradient;
    Color clear = queue_.camera ? queue_.camera->backgroundColor : colors::Black;
    if (queue_.camera && sky && !gradient) clear = sky->color;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (queue_.camera) {
        viewProjection_ = queue_.projection * queue_.view;
        if (gradient) DrawSky(size);

        instances_.clear();
        auto addInstance = [this](const RenderQueue::MeshDraw& d) {
            Instance inst;
            std::copy_n(glm::value_ptr(d.model), 16, inst.model);
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
            std::copy_n(glm::value_ptr(normal), 9, inst.normal);
            instances_.push_back(inst);
        };
        for (const auto& d : queue_.opaque) addInstance(d);
        for (const auto& d : queue_.blendedMeshes) addInstance(d);
        if (!instances_.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                         instances_.data(), GL_STREAM_DRAW);
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        SetWorldUniforms(spriteProgram_);
        glUniform4f(spriteProgram_.Uniform("uColor"), 1, 1, 1, 1);
        glUniform1i(spriteProgram_.Uniform("uLit"), 0);
        SetWorldUniforms(worldProgram_);
        const auto& opaque = queue_.opaque;
        for (std::size_t i = 0; i < opaque.size();) {
            std::size_t j = i + 1;
            while (j < opaque.size() && opaque[j].material == opaque[i].material && opaque[j].mesh == opaque[i].mesh &&
                   opaque[j].mirrored == opaque[i].mirrored)
                ++j;
            DrawMeshes(opaque, i, j - i, i);
            i = j;
        }
        glFrontFace(GL_CCW);
        DrawBlended();
        glFrontFace(GL_CCW);
    }
    DrawUi(size);
    glBindVertexArray(0);

    text_.EndFrame();
    if (frame_ % 300 == 0) Sweep();
}

}  // namespace engine
