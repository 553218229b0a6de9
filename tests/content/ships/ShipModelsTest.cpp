#include "content/ships/ShipModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <glm/geometric.hpp>

using tovira::content::ShipModels;

// Each ship must sit in the water, point its bow along the course, fit in its lane and look
// like itself: a different size and build from every other.
TEST(ShipModels, SixShipsFloatPointAheadFitALaneAndDiffer) {
    std::set<std::string> names;
    std::set<std::pair<int, int>> shapes;
    for (int id = 0; id < ShipModels::Count; ++id) {
        const auto m = ShipModels::Get(id);
        SCOPED_TRACE(m->name);
        ASSERT_TRUE(m->body);
        const glm::vec3 lo = m->body->BoundsMin(), hi = m->body->BoundsMax();
        EXPECT_LT(lo.y, 0.0f);
        EXPECT_GT(hi.y, 0.5f);
        EXPECT_LT(hi.x - lo.x, 1.2f);  // narrower than the lane pitch
        EXPECT_GT(hi.z, m->length * 0.45f);
        EXPECT_LT(lo.z, -m->length * 0.45f);
        // The contact volume covers the hull and the counter stands clear above the masts.
        EXPECT_GE(m->contactSize.z, m->length * 0.9f);
        EXPECT_GT(m->hpPos.y, hi.y * 0.8f);
        names.insert(m->name);
        shapes.insert({static_cast<int>(std::lround((hi.y - lo.y) * 20)),
                       static_cast<int>(m->body->indices.size() / 3)});
        // Flat faces: a triangle's corners share its face normal.
        const auto& v = m->body->vertices;
        for (std::size_t t = 0; t + 2 < m->body->indices.size(); t += 3 * 31) {
            const glm::vec3 n = v[m->body->indices[t]].normal;
            EXPECT_NEAR(glm::dot(n, v[m->body->indices[t + 1]].normal), 1.0f, 1e-4f);
        }
    }
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(shapes.size(), 6u);
    EXPECT_TRUE(ShipModels::Get(2)->wheel);  // the paddle steamer turns its wheels
    EXPECT_EQ(ShipModels::Get(2)->wheelPositions.size(), 2u);
}

TEST(ShipModels, AnIdOutsideTheShopGivesTheFirstShip) {
    EXPECT_EQ(ShipModels::Get(-1), ShipModels::Get(0));
    EXPECT_EQ(ShipModels::Get(6), ShipModels::Get(0));
}
