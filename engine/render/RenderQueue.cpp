/*
 * Turns a scene into lists of draws for one camera. Gathering empties the previous frame's lists,
 * takes the camera's matrices and position, and only then collects meshes and sprites, because
 * depth is measured from that camera. Transparent meshes and sprites stay in vectors of their own
 * and share one list of indices, which is sorted last. The draws hold raw pointers into components
 * and assets, so they must be used while those still exist.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"

namespace engine {

// The matrices and the camera position are left as they were, so after a frame without a camera
// they are stale; test `camera` before reading them.
void RenderQueue::Clear() {
    camera = nullptr;
    light = nullptr;
    toLight = glm::vec3(0.0f);
    opaque.clear();
    blendedMeshes.clear();
    sprites.clear();
    blended.clear();
}

void RenderQueue::Gather(const Scene& scene, glm::vec2 screenSize) {
    Clear();
    camera = scene.FindFirst<Camera>();
    if (!camera) return;
    LookThroughCamera(scene, screenSize);
    GatherMeshes(scene);
    GatherSprites(scene);
    SortBlended();
}

void RenderQueue::LookThroughCamera(const Scene& scene, glm::vec2 screenSize) {
    // A height of zero would divide by zero, so the aspect falls back to 1.
    const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
    view = camera->ViewMatrix();
    projection = camera->ProjectionMatrix(aspect);
    const Transform& eye = camera->GetTransform();
    cameraPosition = eye.Position();
    cameraForward = eye.Forward();
    // Without a light, `toLight` keeps the zero that Clear gave it.
    if ((light = scene.FindFirst<Light>())) toLight = -glm::normalize(light->GetTransform().Forward());
}

// Signed, and measured along the view instead of straight to the point: from the origin looking
// along +z, (3, 0, 5) has depth 5, and a point behind the camera is negative.
float RenderQueue::DepthOf(const glm::vec3& p) const { return glm::dot(p - cameraPosition, cameraForward); }

void RenderQueue::GatherMeshes(const Scene& scene) {
    for (MeshRenderer* r : scene.FindAll<MeshRenderer>()) {
        if (!r->mesh || !r->material || r->mesh->indices.empty()) continue;
        if (r->material->shading == Material::Shading::SkyGradient) continue;  // only the sky uses it
        MeshDraw d;
        d.renderer = r;
        d.mesh = r->mesh.get();
        d.material = r->material.get();
        d.model = r->GetTransform().LocalToWorld();
        // A scale of (-1, 1, 1) gives a negative determinant; mirroring two axes gives a positive
        // one, which is only a rotation.
        d.mirrored = glm::determinant(glm::mat3(d.model)) < 0.0f;
        // Column 3 is the translation, so a mesh sorts by its origin, however large it is.
        d.depth = DepthOf(glm::vec3(d.model[3]));
        if (d.material->IsTransparent()) {
            // Zero alpha hides a mesh unless its shading is additive; such a mesh is kept.
            if (d.material->color.a <= 0.0f && d.material->shading != Material::Shading::Additive) continue;
            // The index is the size before the push below, so the two pushes must stay together.
            blended.push_back({Blended::Kind::Mesh, static_cast<std::uint32_t>(blendedMeshes.size())});
            blendedMeshes.push_back(d);
        } else {
            opaque.push_back(d);
        }
    }
    // Comparing addresses brings equal materials and meshes together, but the order of the groups
    // means nothing and can differ between runs. Depth plays no part here.
    std::sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.mirrored < b.mirrored;
    });
}

void RenderQueue::GatherSprites(const Scene& scene) {
    const Transform& eye = camera->GetTransform();
    const glm::vec3 right = eye.Right(), up = eye.Up();
    for (SpriteRenderer* r : scene.FindAll<SpriteRenderer>()) {
        if (!r->sprite || r->color.a <= 0.0f) continue;
        const Transform& t = r->GetTransform();
        const glm::vec2 size = r->sprite->WorldSize();
        // This also drops a sprite without a texture, whose size is zero.
        if (size.x <= 0.0f || size.y <= 0.0f) continue;
        // The pivot becomes the local origin: a 2 × 1 sprite with pivot (0.5, 0.5) spans (-1,
        // -0.5) to (1, 0.5).
        const glm::vec2 lo = -r->sprite->pivot * size, hi = lo + size;
        SpriteDraw d;
        d.sprite = r->sprite.get();
        d.color = r->color;
        d.additive = r->additive;
        d.sortingOrder = r->sortingOrder;
        if (r->facing == SpriteRenderer::Facing::Camera) {
            // Upright in the camera's view, sized by the object's scale; the object's own
            // rotation does not turn it.
            const glm::vec3 p = t.Position(), s = t.LossyScale();
            const glm::vec3 rx = right * s.x, uy = up * s.y;
            d.corners = {p + rx * lo.x + uy * lo.y, p + rx * hi.x + uy * lo.y, p + rx * hi.x + uy * hi.y,
                         p + rx * lo.x + uy * hi.y};
            d.depth = DepthOf(p);
        } else {
            const glm::mat4 m = t.LocalToWorld();
            auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
            d.corners = {at(lo.x, lo.y), at(hi.x, lo.y), at(hi.x, hi.y), at(lo.x, hi.y)};
            d.depth = DepthOf(glm::vec3(m[3]));
        }
        blended.push_back({Blended::Kind::Sprite, static_cast<std::uint32_t>(sprites.size())});
        sprites.push_back(d);
    }
}

void RenderQueue::SortBlended() {
    // Depths are compared on a millimetre grid, so that the digits of one counter (all at one
    // depth up to rounding) keep their sorting order and creation order.
    auto key = [this](const Blended& b) {
        // Meshes count as order 0, so at one depth a sprite of negative order is drawn before them
        // and one of positive order after.
        const bool isMesh = b.kind == Blended::Kind::Mesh;
        const float depth = isMesh ? blendedMeshes[b.index].depth : sprites[b.index].depth;
        const int order = isMesh ? 0 : sprites[b.index].sortingOrder;
        // Depths 1.9996 and 2.0004 both become 2000 and tie. Rounding to whole keys also keeps the
        // comparison transitive, which a "nearly equal" test would not, and sorting needs that.
        return std::pair<long long, int>{std::llround(static_cast<double>(depth) * 1000.0), order};
    };
    // Stability matters: full ties keep the order of gathering, meshes before sprites.
    std::stable_sort(blended.begin(), blended.end(), [&](const Blended& a, const Blended& b) {
        const auto ka = key(a), kb = key(b);
        if (ka.first != kb.first) return ka.first > kb.first;
        return ka.second < kb.second;
    });
}

}  // namespace engine
