/*
 * Builds sails, masts and pennants by adding coloured geometry to the caller's MeshBuilder. Panel
 * turns a list of corners into triangles, and the sail and the flag both go through it, while
 * yards and masts are cylinders.
 */
#include "content/ships/ShipParts.h"

#include <glm/geometric.hpp>

namespace tovira::content {

using engine::Color;
using engine::MeshBuilder;
using glm::vec3;

void ShipParts::Panel(MeshBuilder& b, const std::vector<vec3>& corners, Color colour) {
    engine::Mesh mesh;
    auto tri = [&](vec3 p0, vec3 p1, vec3 p2) {
        const vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (vec3 p : {p0, p1, p2}) mesh.vertices.push_back({p, n, colour, {0, 0}});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    // Four corners give the triangles 0-1-2 and 0-2-3, and fewer than three give none. Writing the
    // test as i + 1 keeps it right for an empty list, where size() - 1 would wrap.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        tri(corners[0], corners[i], corners[i + 1]);
        // The reversed order gives the back face its own vertices and an opposite normal, so each
        // side is lit for itself.
        tri(corners[0], corners[i + 1], corners[i]);
    }
    b.Append(mesh);
}

void ShipParts::SquareSail(MeshBuilder& b, vec3 top, float width, float height, Color cloth, Color yard) {
    const float w = width * 0.5f, belly = height * 0.18f;
    const vec3 tl = top + vec3(-w, 0, 0), tr = top + vec3(w, 0, 0);
    const vec3 ml = top + vec3(-w * 0.96f, -height * 0.5f, belly),
               mr = top + vec3(w * 0.96f, -height * 0.5f, belly);
    const vec3 bl = top + vec3(-w * 0.9f, -height, belly * 0.4f),
               br = top + vec3(w * 0.9f, -height, belly * 0.4f);
    Panel(b, {tl, tr, mr, ml}, cloth);
    Panel(b, {ml, mr, br, bl}, cloth * Color(0.92f, 0.92f, 0.92f, 1));
    // The quarter turn about z lays the upright cylinder across the ship.
    b.Cylinder(0.018f, width * 1.1f, 5, yard, MeshBuilder::Place(top, {0, 0, 90}));
}

void ShipParts::Mast(MeshBuilder& b, vec3 foot, float height, Color wood) {
    b.Cylinder(0.025f, height, 6, wood, MeshBuilder::Place(foot + vec3(0, height * 0.5f, 0)));
}

void ShipParts::Flag(MeshBuilder& b, vec3 at, float size, Color colour) {
    Panel(b, {at, at + vec3(0, -size * 0.6f, 0), at + vec3(0, -size * 0.3f, -size * 1.2f)}, colour);
}

}  // namespace tovira::content
