#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Color.h"
#include "engine/render/Mesh.h"

namespace engine {

/// Builds one mesh out of coloured primitive parts, each placed by its own transform, for
/// models made in code. Every part is centred on its local origin before it is placed; round
/// parts stand along their local y axis. Faces wind counter-clockwise seen from outside.
///
/// Faces are flat by default (one normal per triangle), the low-poly look; `SetSmooth(true)`
/// gives round parts added afterwards normals that follow the surface.
class MeshBuilder {
public:
    /// A placement: translate, then rotate by Euler degrees (as `Transform`), then scale.
    static glm::mat4 Place(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0.0f),
                           glm::vec3 scale = glm::vec3(1.0f));

    MeshBuilder& SetSmooth(bool smooth) {
        smooth_ = smooth;
        return *this;
    }

    /// A box of `size`; each face gets the whole 0…1 texture.
    MeshBuilder& Box(glm::vec3 size, Color color, const glm::mat4& place = glm::mat4(1.0f));
    /// A cylinder of `height` along y with capped ends; `segments` (at least 3) around.
    MeshBuilder& Cylinder(float radius, float height, int segments, Color color,
                          const glm::mat4& place = glm::mat4(1.0f));
    /// A cylinder whose radius goes from `bottomRadius` to `topRadius` (0 makes a point).
    MeshBuilder& Frustum(float bottomRadius, float topRadius, float height, int segments, Color color,
                         const glm::mat4& place = glm::mat4(1.0f));
    /// A cone with its base at −height/2 and its tip at +height/2.
    MeshBuilder& Cone(float radius, float height, int segments, Color color,
                      const glm::mat4& place = glm::mat4(1.0f));
    /// A UV sphere: `segments` (at least 3) around, `rings` (at least 2) from pole to pole.
    MeshBuilder& Sphere(float radius, int segments, int rings, Color color,
                        const glm::mat4& place = glm::mat4(1.0f));
    /// A flat grid in the xz plane facing +y, `cells` squares along x and z, with texture
    /// coordinates from 0 to `uvScale` across it (a tiling sea repeats its texture).
    MeshBuilder& Plane(glm::vec2 size, glm::ivec2 cells, Color color,
                       const glm::mat4& place = glm::mat4(1.0f), glm::vec2 uvScale = glm::vec2(1.0f));
    /// Another mesh's triangles, placed, with their colours multiplied by `tint`.
    MeshBuilder& Append(const Mesh& mesh, const glm::mat4& place = glm::mat4(1.0f), Color tint = Color(1.0f));

    std::size_t VertexCount() const { return mesh_.vertices.size(); }
    std::size_t TriangleCount() const { return mesh_.indices.size() / 3; }
    void Clear() { mesh_ = Mesh{}; }

    /// A mesh of every part added so far; the builder keeps them for more.
    std::shared_ptr<Mesh> Build(std::string name) const;

private:
    struct Corner {
        glm::vec3 position;
        glm::vec3 normal;  // used when smooth
        glm::vec2 uv;
    };
    static constexpr int MaxCorners = 256;
    /// A flat convex polygon, corners counter-clockwise seen from outside.
    void Polygon(const Corner* corners, int count, bool roundSurface);
    void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, bool roundSurface);
    void Begin(const glm::mat4& place, Color color);

    Mesh mesh_;
    bool smooth_ = false;
    // The part being added.
    glm::mat4 place_{1.0f};
    glm::mat3 normalPlace_{1.0f};
    bool mirrored_ = false;
    Color color_{1.0f};
};

}  // namespace engine
