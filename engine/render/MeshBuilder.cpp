/*
 * Turns box, frustum, sphere and plane parameters into triangles appended to one growing mesh.
 * Each shape first calls Begin, which stores the placement, normal matrix, mirroring and colour
 * that Polygon then reads, so no corner may be emitted before it. Shapes compute corners in local
 * space; Polygon places them, drops degenerate ones and adds vertices and indices. Append bypasses
 * Polygon and copies ready-made triangles through the same stored placement. Build hands out a
 * copy of what has accumulated.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "engine/scene/Transform.h"

namespace engine {
namespace {
constexpr float Pi = 3.14159265358979f;

// A point on the unit circle around y; increasing angles run counter-clockwise seen from
// outside the side walls.
glm::vec2 Around(int i, int segments) {
    // The modulo makes i == segments give exactly the angle of i == 0, so the last side meets the
    // first without a rounding gap.
    const float a = 2.0f * Pi * static_cast<float>(i % segments) / static_cast<float>(segments);
    return {std::sin(a), std::cos(a)};
}
}  // namespace

glm::mat4 MeshBuilder::Place(glm::vec3 position, glm::vec3 eulerDegrees, glm::vec3 scale) {
    // The product is T·R·S, so a point is scaled first and moved last: with scale 2 and position
    // (5,0,0), unrotated, (1,0,0) lands at x = 7, not 12.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m *= glm::mat4_cast(Transform::FromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

void MeshBuilder::Begin(const glm::mat4& place, Color color) {
    place_ = place;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling. It
    // doesn't keep their length, so users of it normalize afterwards.
    normalPlace_ = glm::transpose(glm::inverse(glm::mat3(place)));
    mirrored_ = glm::determinant(glm::mat3(place)) < 0.0f;
    color_ = color;
}

void MeshBuilder::Polygon(const Corner* corners, int count, bool roundSurface) {
    // Placed corners, in winding order, without repeats (the poles of a sphere, a cone's tip).
    Corner placed[MaxCorners];
    int n = 0;
    for (int k = 0; k < count && n < MaxCorners; ++k) {
        const Corner& c = corners[mirrored_ ? count - 1 - k : k];  // a mirror turns the winding inside out
        const glm::vec3 p = glm::vec3(place_ * glm::vec4(c.position, 1.0f));
        // Distances are measured after placing, so the scale counts towards the 1e-6 limit. Of two
        // coinciding corners the first one met keeps its normal and texture coordinate.
        if (n > 0 && glm::distance(p, placed[n - 1].position) <= 1e-6f) continue;
        placed[n++] = {p, normalPlace_ * c.normal, c.uv};
    }
    // The loop compares only neighbours in sequence; the closing pair, last against first, is
    // checked here.
    if (n > 1 && glm::distance(placed[0].position, placed[n - 1].position) <= 1e-6f) --n;
    if (n < 3) return;
    // Newell's normal: exact for a flat polygon, and its length is twice the area.
    glm::vec3 newell(0.0f);
    // For the triangle (0,0,0), (1,0,0), (0,1,0) the sum is (0,0,1): length 1, twice the area of
    // 0.5, pointing to the side from which the corners run counter-clockwise.
    for (int k = 0; k < n; ++k) newell += glm::cross(placed[k].position, placed[(k + 1) % n].position);
    const float area2 = glm::length(newell);
    if (area2 <= 1e-12f) return;
    const glm::vec3 face = newell / area2;
    // Must be read before the vertices are pushed, since the indices below count from the
    // polygon's first vertex.
    const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (int k = 0; k < n; ++k) {
        Mesh::Vertex v;
        v.position = placed[k].position;
        v.normal = face;
        // Flat parts, and corners whose normal has practically no length to normalize, keep the
        // face normal.
        if (smooth_ && roundSurface && glm::dot(placed[k].normal, placed[k].normal) > 1e-12f)
            v.normal = glm::normalize(placed[k].normal);
        v.color = color_;
        v.uv = placed[k].uv;
        mesh_.vertices.push_back(v);
    }
    // A fan from the first corner; the corners are shared, which keeps the vertex count low.
    for (int k = 1; k + 1 < n; ++k) {
        // A quad with base 0 yields 0,1,2 and 0,2,3; n corners give n − 2 triangles. A fan covers
        // the polygon correctly only while it is convex.
        mesh_.indices.push_back(base);
        mesh_.indices.push_back(base + static_cast<std::uint32_t>(k));
        mesh_.indices.push_back(base + static_cast<std::uint32_t>(k + 1));
    }
}

void MeshBuilder::Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d,
                       bool roundSurface) {
    const Corner corners[4] = {a, b, c, d};
    Polygon(corners, 4, roundSurface);
}

MeshBuilder& MeshBuilder::Box(glm::vec3 size, Color color, const glm::mat4& place) {
    Begin(place, color);
    const glm::vec3 h = size * 0.5f;
    struct Face {
        glm::vec3 n, u, v;  // u × v = n, so the corners below run counter-clockwise from outside
    };
    static constexpr Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // The products are per component: for size (2,4,6), h is (1,2,3), and the +x face has c =
        // (1,0,0), u = (0,0,−3), v = (0,2,0), so its first corner is (1,−2,3).
        const glm::vec3 c = f.n * h, u = f.u * h, v = f.v * h;
        Quad({c - u - v, f.n, {0, 0}}, {c + u - v, f.n, {1, 0}}, {c + u + v, f.n, {1, 1}},
             {c - u + v, f.n, {0, 1}}, false);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(float radius, float height, int segments, Color color,
                                   const glm::mat4& place) {
    return Frustum(radius, radius, height, segments, color, place);
}

MeshBuilder& MeshBuilder::Cone(float radius, float height, int segments, Color color,
                               const glm::mat4& place) {
    // With a top radius of zero each side quad loses one of its two coinciding tip corners and
    // becomes a triangle, and the top cap is skipped.
    return Frustum(radius, 0.0f, height, segments, color, place);
}

MeshBuilder& MeshBuilder::Frustum(float bottomRadius, float topRadius, float height, int segments,
                                  Color color, const glm::mat4& place) {
    Begin(place, color);
    // The upper limit matters because a cap is a single polygon with n corners, and Polygon takes
    // no more than MaxCorners.
    const int n = std::clamp(segments, 3, MaxCorners);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    const float slope = bottomRadius - topRadius;  // the side normal leans up by this against the height
    for (int i = 0; i < n; ++i) {
        const glm::vec2 a = Around(i, n), b = Around(i + 1, n);
        // u1 reaches 1 on the last side although its position wraps to the start, so the texture
        // doesn't run backwards across the seam.
        const float u0 = static_cast<float>(i) / static_cast<float>(n),
                    u1 = static_cast<float>(i + 1) / static_cast<float>(n);
        // Perpendicular to the side line: for radii 2 and 1 and height 4 the line goes −1 outwards
        // and 4 up, the normal 4 outwards and 1 up, and −4 + 4 = 0.
        const glm::vec3 na{a.x * height, slope, a.y * height}, nb{b.x * height, slope, b.y * height};
        Quad({{a.x * bottomRadius, y0, a.y * bottomRadius}, na, {u0, 0}},
             {{b.x * bottomRadius, y0, b.y * bottomRadius}, nb, {u1, 0}},
             {{b.x * topRadius, y1, b.y * topRadius}, nb, {u1, 1}},
             {{a.x * topRadius, y1, a.y * topRadius}, na, {u0, 1}}, true);
    }
    // The caps: counter-clockwise seen from above on top, from below at the bottom.
    std::vector<Corner> cap(static_cast<std::size_t>(n));
    if (topRadius > 0.0f) {
        for (int i = 0; i < n; ++i) {
            const glm::vec2 a = Around(i, n);
            cap[static_cast<std::size_t>(i)] = {
                {a.x * topRadius, y1, a.y * topRadius}, {0, 1, 0}, 0.5f + 0.5f * a};
        }
        // Passing false keeps caps flat even in smooth mode, leaving a hard rim; their vertices
        // are separate from the sides'.
        Polygon(cap.data(), n, false);
    }
    if (bottomRadius > 0.0f) {
        for (int i = 0; i < n; ++i) {
            // Counting down from n reverses the winding for the view from below; with n = 4 the
            // order is 0, 3, 2, 1.
            const glm::vec2 a = Around(n - i, n);
            cap[static_cast<std::size_t>(i)] = {
                {a.x * bottomRadius, y0, a.y * bottomRadius}, {0, -1, 0}, 0.5f + 0.5f * a};
        }
        Polygon(cap.data(), n, false);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(float radius, int segments, int rings, Color color, const glm::mat4& place) {
    Begin(place, color);
    // No upper limit is needed here, as each patch is a polygon of at most four corners.
    const int n = std::max(segments, 3), m = std::max(rings, 2);
    auto corner = [&](int i, int j) {
        const float phi = Pi * static_cast<float>(j) / static_cast<float>(m);  // 0 at the bottom pole
        const glm::vec2 a = Around(i, n);
        // Poles exact, so that their slivers come out degenerate and are dropped.
        const float ring = (j == 0 || j == m) ? 0.0f : std::sin(phi);
        const float y = j == 0 ? -1.0f : j == m ? 1.0f : -std::cos(phi);
        const glm::vec3 unit{ring * a.x, y, ring * a.y};
        return Corner{
            unit * radius,
            unit,
            {static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j) / static_cast<float>(m)}};
    };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            Quad(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1), true);
    return *this;
}

MeshBuilder& MeshBuilder::Plane(glm::vec2 size, glm::ivec2 cells, Color color, const glm::mat4& place,
                                glm::vec2 uvScale) {
    Begin(place, color);
    const int cx = std::max(cells.x, 1), cz = std::max(cells.y, 1);
    const glm::vec3 up{0, 1, 0};
    auto corner = [&](int i, int k) {
        const float fx = static_cast<float>(i) / static_cast<float>(cx),
                    fz = static_cast<float>(k) / static_cast<float>(cz);
        return Corner{
            {(fx - 0.5f) * size.x, 0.0f, (fz - 0.5f) * size.y}, up, {fx * uvScale.x, fz * uvScale.y}};
    };
    // The k + 1 edge comes first so that the winding faces +y. Cells share no vertices: 10 × 10
    // cells make 400, not 121.
    for (int k = 0; k < cz; ++k)
        for (int i = 0; i < cx; ++i)
            Quad(corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), corner(i, k), false);
    return *this;
}

MeshBuilder& MeshBuilder::Append(const Mesh& mesh, const glm::mat4& place, Color tint) {
    Begin(place, tint);
    const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (Mesh::Vertex v : mesh.vertices) {
        v.position = glm::vec3(place_ * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalPlace_ * v.normal;
        // The source mesh's own normals are carried over, so SetSmooth has no effect here.
        if (glm::dot(n, n) > 1e-12f) v.normal = glm::normalize(n);
        v.color *= tint;
        mesh_.vertices.push_back(v);
    }
    const std::size_t count = mesh.vertices.size();
    // The t + 2 bound ignores an incomplete triple at the end: of 7 indices, 6 are used.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (idx[0] >= count || idx[1] >= count || idx[2] >= count) continue;  // a broken triangle is left out
        // Swapping two corners restores the outward winding that a mirroring placement reverses.
        if (mirrored_) std::swap(idx[1], idx[2]);
        for (std::uint32_t i : idx) mesh_.indices.push_back(base + i);
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    // Being a copy, the returned mesh is unaffected by parts added later or by Clear.
    auto mesh = std::make_shared<Mesh>(mesh_);
    mesh->name = std::move(name);
    return mesh;
}

}  // namespace engine
