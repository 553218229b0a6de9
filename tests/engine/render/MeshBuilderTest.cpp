/*
 * Checks the meshes that MeshBuilder makes by measuring them rather than comparing vertex lists.
 * Signed volume shows winding and size, the sum of face normals shows holes, and vertex and
 * triangle counts show how far corners are shared. Further tests cover placement, texture
 * coordinates, colours and joining finished meshes, where a mirrored copy must not turn inside
 * out.
 */
#include "engine/render/MeshBuilder.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace engine {
namespace {

constexpr float Pi = 3.14159265358979f;

// Signed volume by the divergence theorem: positive only when every face winds
// counter-clockwise seen from outside, and right only when the surface is closed.
float SignedVolume(const Mesh& m) {
    // Each triangle forms a tetrahedron with the origin, whose signed volume is a sixth of the
    // triple product. Parts outside the surface cancel out, so the mesh may lie anywhere.
    float v = 0.0f;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                        c = m.vertices[m.indices[t + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0f;
    }
    return v;
}

// The sum is zero for a closed surface. With a hole it is as long as the missing area: a 2 by 3 by
// 4 box without one of its 2 by 3 faces would leave 6.
glm::vec3 AreaWeightedNormalSum(const Mesh& m) {
    glm::vec3 s(0.0f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                        c = m.vertices[m.indices[t + 2]].position;
        s += glm::cross(b - a, c - a) * 0.5f;
    }
    return s;
}

struct ClosedShape {
    std::string name;
    std::function<void(MeshBuilder&)> add;
    float expectedVolume;  // not positive: only checked to be positive
    // A point inside the shape, from which outward is judged; it need not be the exact middle.
    glm::vec3 centre;
};

// Volume of the prism over a regular polygon of n sides.
float PolygonArea(float r, int n) { return 0.5f * n * r * r * std::sin(2.0f * Pi / n); }

class MeshBuilderClosedShapes : public ::testing::TestWithParam<ClosedShape> {};

// Works only for convex shapes, since the last check asks that each face look away from one inner
// point.
TEST_P(MeshBuilderClosedShapes, FacesWindOutwardWithUnitNormalsAndEncloseTheExpectedVolume) {
    const ClosedShape& shape = GetParam();
    MeshBuilder b;
    shape.add(b);
    const auto mesh = b.Build(shape.name);
    ASSERT_GT(mesh->indices.size(), 0u);
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    // Asserted before the measuring, because the helpers use the indices without checking them.
    for (std::uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());

    if (shape.expectedVolume > 0)
        EXPECT_NEAR(SignedVolume(*mesh), shape.expectedVolume, shape.expectedVolume * 1e-3f);
    else
        EXPECT_GT(SignedVolume(*mesh), 0.0f);
    // Volume alone might miss a hole: a missing face whose plane passes through the origin adds
    // nothing to it.
    EXPECT_NEAR(glm::length(AreaWeightedNormalSum(*mesh)), 0.0f, 1e-3f) << "the surface has a hole";
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const auto& a = mesh->vertices[mesh->indices[t]];
        const auto& bb = mesh->vertices[mesh->indices[t + 1]];
        const auto& c = mesh->vertices[mesh->indices[t + 2]];
        const glm::vec3 cross = glm::cross(bb.position - a.position, c.position - a.position);
        // A triangle without area has no direction, so the checks that follow would mean nothing
        // for it.
        ASSERT_GT(glm::length(cross), 0.0f) << "degenerate triangle " << t / 3;
        for (const auto* v : {&a, &bb, &c}) {
            EXPECT_NEAR(glm::length(v->normal), 1.0f, 1e-4f);
            // The stored normal and the winding are set separately, so they are checked against
            // each other.
            EXPECT_GT(glm::dot(v->normal, cross), 0.0f) << "normal against the winding at triangle " << t / 3;
        }
        const glm::vec3 centroid = (a.position + bb.position + c.position) / 3.0f;
        EXPECT_GT(glm::dot(cross, centroid - shape.centre), 0.0f)
            << "face turned inwards at triangle " << t / 3;
    }
}

// A 12-sided cylinder of radius 1 has a base of 0.5 * 12 * sin(30 degrees) = 3, so height 2 gives
// 6, less than the 6.28 of a round one. One segment is raised to three, the fewest that enclose an
// area. The sphere's -1 asks only for a positive volume.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderClosedShapes,
    ::testing::Values(
        ClosedShape{"box",
                    [](MeshBuilder& b) {
                        b.Box({2, 3, 4}, colors::White);
                    },
                    24.0f,
                    {0, 0, 0}},
        ClosedShape{"placedBox",
                    [](MeshBuilder& b) {
                        b.Box({1, 2, 3}, colors::White, MeshBuilder::Place({5, -1, 2}, {30, 45, 10}));
                    },
                    6.0f,
                    {5, -1, 2}},
        ClosedShape{"mirroredBox",
                    [](MeshBuilder& b) {
                        // A negative scale mirrors the box and so reverses its winding. The
                        // builder has to turn the triangles back, or the volume would come out as
                        // -2.
                        b.Box({1, 1, 1}, colors::White, MeshBuilder::Place({0, 0, 0}, {}, {-2, 1, 1}));
                    },
                    2.0f,
                    {0, 0, 0}},
        ClosedShape{"cylinder",
                    [](MeshBuilder& b) { b.Cylinder(1.0f, 2.0f, 12, colors::White); },
                    PolygonArea(1.0f, 12) * 2.0f,
                    {0, 0, 0}},
        ClosedShape{"cone",
                    [](MeshBuilder& b) { b.Cone(1.5f, 3.0f, 8, colors::White); },
                    PolygonArea(1.5f, 8) * 3.0f / 3.0f,
                    {0, -0.5f, 0}},
        ClosedShape{"frustum",
                    [](MeshBuilder& b) { b.Frustum(2.0f, 1.0f, 1.0f, 16, colors::White); },
                    // a pyramid frustum: h/3 (A1 + A2 + sqrt(A1 A2))
                    (PolygonArea(2.0f, 16) + PolygonArea(1.0f, 16) +
                     std::sqrt(PolygonArea(2.0f, 16) * PolygonArea(1.0f, 16))) /
                        3.0f,
                    {0, 0, 0}},
        ClosedShape{"tooFewSegments",
                    [](MeshBuilder& b) { b.Cylinder(1.0f, 1.0f, 1, colors::White); },
                    PolygonArea(1.0f, 3),
                    {0, 0, 0}},
        ClosedShape{"stretchedSphere",
                    [](MeshBuilder& b) {
                        b.Sphere(1.0f, 24, 16, colors::White, MeshBuilder::Place({0, 3, 0}, {}, {1, 2, 1}));
                    },
                    -1.0f,
                    {0, 3, 0}}),
    [](const auto& instance) { return instance.param.name; });

TEST(MeshBuilder, SphereIsCloseToTheRoundVolumeAndSmoothNormalsPointFromTheCentre) {
    MeshBuilder b;
    b.SetSmooth(true).Sphere(2.0f, 32, 16, colors::White, MeshBuilder::Place({1, 0, 0}));
    const auto mesh = b.Build("sphere");
    const float round = 4.0f / 3.0f * Pi * 8.0f;
    // The vertices lie on the sphere and the flat faces cut inside it, so the volume stays below
    // the round one, about 33.5, but within 3 % of it.
    EXPECT_LT(SignedVolume(*mesh), round);
    EXPECT_GT(SignedVolume(*mesh), round * 0.97f);
    for (const auto& v : mesh->vertices)
        EXPECT_NEAR(glm::dot(v.normal, glm::normalize(v.position - glm::vec3(1, 0, 0))), 1.0f, 1e-4f);

    // A scale of 2 along one axis doubles the volume. This builder is not set to smooth, which
    // changes normals but not positions, so the two can be compared.
    MeshBuilder tall;
    tall.Sphere(2.0f, 32, 16, colors::White, MeshBuilder::Place({}, {}, {1, 2, 1}));
    EXPECT_NEAR(SignedVolume(*tall.Build("tall")), 2 * SignedVolume(*mesh), 1e-3f);
}

TEST(MeshBuilder, FlatFacesShareOneNormalPerTriangle) {
    MeshBuilder b;
    b.Sphere(1.0f, 8, 6, colors::White);
    const auto mesh = b.Build("ball");
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        // Compared exactly: the three corners must carry the same normal, not merely close ones,
        // for the face to be shaded flat.
        EXPECT_EQ(mesh->vertices[mesh->indices[t]].normal, mesh->vertices[mesh->indices[t + 1]].normal);
        EXPECT_EQ(mesh->vertices[mesh->indices[t]].normal, mesh->vertices[mesh->indices[t + 2]].normal);
    }
}

// Corners are shared within a flat face but not between faces, whose normals differ. The 8-sided
// cylinder has 8 quads of 4 corners and two caps of 8, making 48 vertices. A cap of n corners
// needs n - 2 triangles and no centre vertex, so the total is 16 + 12 = 28.
TEST(MeshBuilder, FlatFacesShareTheirCornersSoFewVerticesAreShaded) {
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> add;
        std::size_t vertices, triangles;
    };
    const Case cases[] = {
        {"box",
         [](MeshBuilder& b) {
             b.Box({1, 1, 1}, colors::White);
         },
         6 * 4, 12},
        {"cylinder", [](MeshBuilder& b) { b.Cylinder(1, 1, 8, colors::White); }, 8 * 4 + 2 * 8,
         8 * 2 + 2 * 6},
        {"cone", [](MeshBuilder& b) { b.Cone(1, 1, 8, colors::White); }, 8 * 3 + 8, 8 + 6},
        // the rings next to the poles are triangles
        {"sphere", [](MeshBuilder& b) { b.Sphere(1, 6, 4, colors::White); }, 6 * 3 * 2 + 6 * 2 * 4,
         6 * 2 + 6 * 2 * 2},
        {"grid",
         [](MeshBuilder& b) {
             b.Plane({1, 1}, {3, 2}, colors::White);
         },
         6 * 4, 12},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.add(b);
        EXPECT_EQ(b.VertexCount(), c.vertices) << c.name;
        EXPECT_EQ(b.TriangleCount(), c.triangles) << c.name;
    }
}

// The quarter turn about y lays the depth of 6 along x, so the box reaches 3 to each side of x =
// 1. If it moved first, its centre would swing around the y axis and leave {1, 2, 3}.
TEST(MeshBuilder, PlacementRotatesBeforeItMoves) {
    MeshBuilder b;
    b.Box({2, 4, 6}, colors::White, MeshBuilder::Place({1, 2, 3}, {0, 90, 0}));
    const auto mesh = b.Build("box");
    const glm::vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
    EXPECT_NEAR(lo.x, 1 - 3, 1e-4f);
    EXPECT_NEAR(hi.x, 1 + 3, 1e-4f);
    EXPECT_NEAR(lo.y, 0, 1e-4f);
    EXPECT_NEAR(hi.y, 4, 1e-4f);
    EXPECT_NEAR(lo.z, 3 - 1, 1e-4f);
    EXPECT_NEAR(hi.z, 3 + 1, 1e-4f);
}

TEST(MeshBuilder, PlaneIsAnUpFacingGridWithTiledTextureCoordinates) {
    MeshBuilder b;
    b.Plane({10, 20}, {4, 8}, colors::White, MeshBuilder::Place({0, -1, 0}), {3, 6});
    const auto mesh = b.Build("sea");
    // The counts can still be read after Build. Each of the 4 by 8 cells is two triangles, 64 in
    // all.
    EXPECT_EQ(b.TriangleCount(), 4u * 8u * 2u);
    // Start values far outside the expected range, so the first vertex replaces both.
    glm::vec2 uvLo(1e9f), uvHi(-1e9f);
    for (const auto& v : mesh->vertices) {
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(v.position.y, -1.0f);
        uvLo = glm::min(uvLo, v.uv);
        uvHi = glm::max(uvHi, v.uv);
    }
    EXPECT_EQ(uvLo, glm::vec2(0, 0));
    EXPECT_EQ(uvHi, glm::vec2(3, 6));
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const glm::vec3 a = mesh->vertices[mesh->indices[t]].position,
                        c1 = mesh->vertices[mesh->indices[t + 1]].position,
                        c2 = mesh->vertices[mesh->indices[t + 2]].position;
        EXPECT_GT(glm::cross(c1 - a, c2 - a).y, 0.0f) << "the plane must face up";
    }
    EXPECT_EQ(mesh->BoundsMin(), glm::vec3(-5, -1, -10));
    EXPECT_EQ(mesh->BoundsMax(), glm::vec3(5, -1, 10));
    // The texture's v runs along +z, u along +x.
    for (const auto& v : mesh->vertices) {
        // Maps x from -5 to 5 onto u from 0 to 3, so the texture repeats three times across; x = 0
        // gives 1.5.
        EXPECT_NEAR(v.uv.x, (v.position.x + 5) / 10 * 3, 1e-4f);
        EXPECT_NEAR(v.uv.y, (v.position.z + 10) / 20 * 6, 1e-4f);
    }
}

TEST(MeshBuilder, PartsKeepTheirColoursAndAppendTintsAndPlaces) {
    MeshBuilder hull;
    hull.Box({1, 1, 1}, colors::Red).Cylinder(0.2f, 1, 6, Rgb(0, 0, 255), MeshBuilder::Place({0, 1, 0}));
    const auto part = hull.Build("hull");
    std::size_t red = 0, blue = 0;
    for (const auto& v : part->vertices) {
        if (v.color == colors::Red) ++red;
        if (v.color == Rgb(0, 0, 255)) ++blue;
    }
    EXPECT_EQ(red, 24u);  // 6 faces × 4 shared corners
    // The two counts make up the whole mesh, so no vertex has a third colour or a blend.
    EXPECT_EQ(red + blue, part->vertices.size());

    MeshBuilder fleet;
    // The tint multiplies the part's own colours: red times {0.5, 1, 1, 1} gives {0.5, 0, 0, 1}.
    // The second copy is mirrored in x and keeps its colours.
    fleet.Append(*part, MeshBuilder::Place({10, 0, 0}), Color(0.5f, 1, 1, 1))
        .Append(*part, MeshBuilder::Place({0, 0, 0}, {}, {-1, 1, 1}));
    const auto both = fleet.Build("fleet");
    ASSERT_EQ(both->vertices.size(), 2 * part->vertices.size());
    EXPECT_EQ(both->vertices.front().color, Color(0.5f, 0, 0, 1));
    EXPECT_NEAR(both->BoundsMax().x, 10.5f, 1e-4f);
    // With its winding left reversed, the mirrored copy would count as negative volume and the sum
    // would be about zero.
    EXPECT_NEAR(SignedVolume(*both), 2 * SignedVolume(*part), 1e-4f) << "the mirrored copy turned inside out";
}

}  // namespace
}  // namespace engine
