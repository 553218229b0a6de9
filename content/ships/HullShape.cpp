#include "content/ships/HullShape.h"

#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace tovira::content {
namespace {

constexpr int RingSize = 10;
using Ring = std::array<glm::vec3, RingSize>;
// The stripe's upper and lower edges, as fractions of the way from the deck edge to the bilge.
constexpr float StripeTop = 0.28f, StripeBottom = 0.52f;

// Port side from the deck edge down to the keel, then starboard back up.
Ring RingOf(const HullShape::Section& s) {
    auto side = [&](float t) {
        return glm::vec2(s.halfBeam + (s.bilgeHalf - s.halfBeam) * t, s.deckY + (s.bilgeY - s.deckY) * t);
    };
    const glm::vec2 half[5] = {
        side(0.0f), side(StripeTop), side(StripeBottom), side(1.0f), {s.keelHalf, s.keelY}};
    Ring r;
    for (int i = 0; i < 5; ++i) {
        r[i] = {-half[i].x, half[i].y, s.z};
        r[RingSize - 1 - i] = {half[i].x, half[i].y, s.z};
    }
    return r;
}

// Triangles go into a mesh that is appended in one piece; each is turned to face away from
// `inside` so the caller need not care about winding.
void Tri(engine::Mesh& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, engine::Color colour, glm::vec3 outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (glm::vec3 p : {a, b, c}) {
        engine::Mesh::Vertex v;
        v.position = p;
        v.normal = n;
        v.color = colour;
        mesh.vertices.push_back(v);
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

}  // namespace

void HullShape::Add(engine::MeshBuilder& builder, const std::vector<Section>& sections,
                    const Colours& colours) {
    if (sections.size() < 2) return;
    engine::Mesh mesh;
    const engine::Color edge[RingSize] = {colours.topside, colours.stripe, colours.topside, colours.bottom,
                                          colours.bottom,  colours.bottom, colours.topside, colours.stripe,
                                          colours.topside, colours.deck};
    for (std::size_t k = 1; k < sections.size(); ++k) {
        const Ring a = RingOf(sections[k - 1]), b = RingOf(sections[k]);
        const float midY = 0.5f * (sections[k].deckY + sections[k].keelY);
        for (int i = 0; i < RingSize; ++i) {
            const int j = (i + 1) % RingSize;
            const glm::vec3 centre = 0.25f * (a[i] + a[j] + b[i] + b[j]);
            glm::vec3 outward = centre - glm::vec3(0.0f, midY, centre.z);
            if (i == RingSize - 1) outward = {0, 1, 0};  // the deck faces up
            if (glm::length(outward) < 1e-6f) outward = {0, 1, 0};
            Tri(mesh, a[i], a[j], b[j], edge[i], outward);
            Tri(mesh, a[i], b[j], b[i], edge[i], outward);
        }
    }
    // Caps: the transom at the stern, a small face at the bow when it is not a point.
    auto cap = [&](const Section& s, glm::vec3 outward, engine::Color colour) {
        const Ring r = RingOf(s);
        glm::vec3 c(0.0f);
        for (const glm::vec3& p : r) c += p / static_cast<float>(RingSize);
        for (int i = 0; i < RingSize; ++i) Tri(mesh, c, r[i], r[(i + 1) % RingSize], colour, outward);
    };
    cap(sections.front(), {0, 0, -1}, colours.transom);
    cap(sections.back(), {0, 0, 1}, colours.topside);
    builder.Append(mesh);
}

std::vector<HullShape::Section> HullShape::Standard(float length, float beam, float freeboard, float sheer,
                                                    float bowPoint) {
    std::vector<Section> out;
    constexpr int N = 7;
    const float half = beam * 0.5f;
    for (int i = 0; i <= N; ++i) {
        const float t = static_cast<float>(i) / N;  // 0 stern … 1 bow
        Section s;
        s.z = -length * 0.5f + length * t;
        // Full amidships, narrowing a little at the stern and to a point at the bow.
        const float bow = t > 1.0f - bowPoint ? std::pow((1.0f - t) / bowPoint, 0.8f) : 1.0f;
        const float width = (0.82f + 0.18f * std::sin(1.5708f * std::min(t / 0.6f, 1.0f))) * bow;
        s.halfBeam = std::max(half * width, 0.01f);
        s.deckY = freeboard +
                  sheer * (std::pow(2.0f * t - 1.0f, 2.0f) + (t > 0.5f ? 0.5f * (2.0f * t - 1.0f) : 0.0f));
        s.bilgeHalf = s.halfBeam * 0.82f;
        s.bilgeY = -0.04f;
        s.keelHalf = s.halfBeam * 0.25f;
        s.keelY = -0.16f * (0.6f + 0.4f * bow);
        out.push_back(s);
    }
    return out;
}

}  // namespace tovira::content
