#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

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
    const float a = 2.0f * Pi * static_cast<float>(i % segments) / static_cast<float>(segments);
    return {std::sin(a), std::cos(a)};
}
}  // namespace

glm::mat4 MeshBuilder::Place(glm::vec3 position, glm::vec3 eulerDegrees, glm::vec3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m *= glm::mat4_cast(Transform::FromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

void MeshBuilder::Begin(const glm::mat4& place, Color color) {
    place_ = place;
    normalPlace_ = glm::transpose(glm::inverse(glm::mat3(place)));
    mirrored_ = glm::determinant(glm::mat3(place)) < 0.0f;
    color_ = color;
}

void MeshBuilder::Triangle(const Corner& a, const Corner& b, const Corner& c, bool roundSurface) {
    const Corner* k[3] = {&a, &b, &c};
    if (mirrored_) std::swap(k[1], k[2]);  // a mirroring placement turns the winding inside out
    glm::vec3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = glm::vec3(place_ * glm::vec4(k[i]->position, 1.0f));
    const glm::vec3 cross = glm::cross(p[1] - p[0], p[2] - p[0]);
    const float area2 = glm::length(cross);
    if (area2 <= 1e-12f) return;  // the pole of a sphere or the tip of a cone
    const glm::vec3 face = cross / area2;
    const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (int i = 0; i < 3; ++i) {
        Mesh::Vertex v;
        v.position = p[i];
        v.normal = face;
        if (smooth_ && roundSurface) {
            const glm::vec3 n = normalPlace_ * k[i]->normal;
            if (glm::dot(n, n) > 1e-12f) v.normal = glm::normalize(n);
        }
        v.color = color_;
        v.uv = k[i]->uv;
        mesh_.vertices.push_back(v);
        mesh_.indices.push_back(base + static_cast<std::uint32_t>(i));
    }
}

void MeshBuilder::Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, bool roundSurface) {
    Triangle(a, b, c, roundSurface);
    Triangle(a, c, d, roundSurface);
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
        const glm::vec3 c = f.n * h, u = f.u * h, v = f.v * h;
        Quad({c - u - v, f.n, {0, 0}}, {c + u - v, f.n, {1, 0}}, {c + u + v, f.n, {1, 1}}, {c - u + v, f.n, {0, 1}},
             false);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cylinder(float radius, float height, int segments, Color color, const glm::mat4& place) {
    return Frustum(radius, radius, height, segments, color, place);
}

MeshBuilder& MeshBuilder::Cone(float radius, float height, int segments, Color color, const glm::mat4& place) {
    return Frustum(radius, 0.0f, height, segments, color, place);
}

MeshBuilder& MeshBuilder::Frustum(float bottomRadius, float topRadius, float height, int segments, Color color,
                                  const glm::mat4& place) {
    Begin(place, color);
    const int n = std::max(segments, 3);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    const float slope = bottomRadius - topRadius;  // the side normal leans up by this against the height
    for (int i = 0; i < n; ++i) {
        const glm::vec2 a = Around(i, n), b = Around(i + 1, n);
        const float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
        const glm::vec3 na{a.x * height, slope, a.y * height}, nb{b.x * height, slope, b.y * height};
        Quad({{a.x * bottomRadius, y0, a.y * bottomRadius}, na, {u0, 0}},
             {{b.x * bottomRadius, y0, b.y * bottomRadius}, nb, {u1, 0}},
             {{b.x * topRadius, y1, b.y * topRadius}, nb, {u1, 1}},
             {{a.x * topRadius, y1, a.y * topRadius}, na, {u0, 1}}, true);
        const glm::vec2 ua = 0.5f + 0.5f * a, ub = 0.5f + 0.5f * b;
        if (topRadius > 0.0f)
            Triangle({{0, y1, 0}, {0, 1, 0}, {0.5f, 0.5f}}, {{a.x * topRadius, y1, a.y * topRadius}, {0, 1, 0}, ua},
                     {{b.x * topRadius, y1, b.y * topRadius}, {0, 1, 0}, ub}, false);
        if (bottomRadius > 0.0f)
            Triangle({{0, y0, 0}, {0, -1, 0}, {0.5f, 0.5f}},
                     {{b.x * bottomRadius, y0, b.y * bottomRadius}, {0, -1, 0}, ub},
                     {{a.x * bottomRadius, y0, a.y * bottomRadius}, {0, -1, 0}, ua}, false);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(float radius, int segments, int rings, Color color, const glm::mat4& place) {
    Begin(place, color);
    const int n = std::max(segments, 3), m = std::max(rings, 2);
    auto corner = [&](int i, int j) {
        const float phi = Pi * static_cast<float>(j) / m;  // 0 at the bottom pole
        const glm::vec2 a = Around(i, n);
        // Poles exact, so that their slivers come out degenerate and are dropped.
        const float ring = (j == 0 || j == m) ? 0.0f : std::sin(phi);
        const float y = j == 0 ? -1.0f : j == m ? 1.0f : -std::cos(phi);
        const glm::vec3 unit{ring * a.x, y, ring * a.y};
        return Corner{unit * radius, unit, {static_cast<float>(i) / n, static_cast<float>(j) / m}};
    };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) Quad(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1), true);
    return *this;
}

MeshBuilder& MeshBuilder::Plane(glm::vec2 size, glm::ivec2 cells, Color color, const glm::mat4& place,
                                glm::vec2 uvScale) {
    Begin(place, color);
    const int cx = std::max(cells.x, 1), cz = std::max(cells.y, 1);
    const glm::vec3 up{0, 1, 0};
    auto corner = [&](int i, int k) {
        const float fx = static_cast<float>(i) / cx, fz = static_cast<float>(k) / cz;
        return Corner{{(fx - 0.5f) * size.x, 0.0f, (fz - 0.5f) * size.y}, up, {fx * uvScale.x, fz * uvScale.y}};
    };
    for (int k = 0; k < cz; ++k)
        for (int i = 0; i < cx; ++i) Quad(corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), corner(i, k), false);
    return *this;
}

MeshBuilder& MeshBuilder::Append(const Mesh& mesh, const glm::mat4& place, Color tint) {
    Begin(place, tint);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (idx[0] >= mesh.vertices.size() || idx[1] >= mesh.vertices.size() || idx[2] >= mesh.vertices.size())
            continue;
        if (mirrored_) std::swap(idx[1], idx[2]);
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int i = 0; i < 3; ++i) {
            Mesh::Vertex v = mesh.vertices[idx[i]];
            v.position = glm::vec3(place_ * glm::vec4(v.position, 1.0f));
            const glm::vec3 n = normalPlace_ * v.normal;
            if (glm::dot(n, n) > 1e-12f) v.normal = glm::normalize(n);
            v.color *= tint;
            mesh_.vertices.push_back(v);
            mesh_.indices.push_back(base + static_cast<std::uint32_t>(i));
        }
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(mesh_);
    mesh->name = std::move(name);
    return mesh;
}

}  // namespace engine
