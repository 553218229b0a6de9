#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Mesh.h"

namespace tovira::content {

/// The enemy ships and the bosses as low-poly meshes, with the points their templates need.
/// Enemies read at a glance as enemies: dark hulls, red or black sails, skull flags, and guns
/// at the bow. Bows point to +z like the player's ships (the templates turn them round); the
/// water line is y = 0. Points are in the model's own space.
class EnemyModels {
public:
    /// The three sizes of ordinary enemy ship, as `EnemyController::ENEMY_TYPE` numbers them.
    static constexpr int SizeCount = 3;
    /// Boss looks, one per boss of `GameConst::BossCount`.
    static constexpr int BossLooks = 5;

    struct Model {
        std::string name;
        std::shared_ptr<engine::Mesh> body;
        float length = 1.0f;
        float beam = 0.5f;
        /// Where the hit-point counter stands: above the masts, or before the boss's castle.
        glm::vec3 hpPos{0, 1.3f, 0};
        /// Amidships: where a bomb's hit bursts.
        glm::vec3 hitPos{0, 0.3f, 0};
        /// The contact volume's full size, centred over the hull.
        glm::vec3 contactSize{0.5f, 0.6f, 1.0f};
        /// The muzzles of the bow guns, where the cannonballs leave.
        std::vector<glm::vec3> muzzles;
        /// Spots on deck where fires break out as it sinks (the boss).
        std::vector<glm::vec3> fires;
    };

    /// 0 small cutter (red lateen sail), 1 medium brig (black square sails), 2 big frigate
    /// (black and red, three masts); other values give 0. Made once per run.
    static std::shared_ptr<const Model> Ship(int size);
    /// A fortress ship as wide as the three lanes, in one of five colourings with more guns on
    /// its bow castle as the looks go up; other values give 0. Made once per run.
    static std::shared_ptr<const Model> Boss(int look);
};

}  // namespace tovira::content
