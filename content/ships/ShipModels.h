#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Mesh.h"

namespace tovira::content {

/// The six player ships as low-poly meshes, each with the points the play needs. Ship ids
/// follow the shop: 0 sloop, 1 junk, 2 paddle steamer, 3 galleon, 4 iron-clad, 5 golden
/// flagship. Bows point to +z; the water line is y = 0.
class ShipModels {
public:
    static constexpr int Count = 6;

    struct Model {
        std::string name;
        std::shared_ptr<engine::Mesh> body;
        /// A part that turns about its own x axis (paddle wheels), placed at `wheelPositions`.
        std::shared_ptr<engine::Mesh> wheel;
        std::vector<glm::vec3> wheelPositions;
        float length = 1.2f;
        float beam = 0.5f;
        /// Above the masts: where the hit-point counter stands.
        glm::vec3 hpPos{0, 1.2f, 0};
        /// Amidships on deck: where hit effects burst.
        glm::vec3 hitPos{0, 0.3f, 0};
        /// The contact volume's full size, centred over the hull.
        glm::vec3 contactSize{0.5f, 0.6f, 1.2f};
    };

    /// Made once per run; an id outside 0…5 gives ship 0.
    static std::shared_ptr<const Model> Get(int id);
};

}  // namespace tovira::content
