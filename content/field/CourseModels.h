#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tovira::content {

/// The low-poly meshes of what the course places and what drops from it, made once per run.
/// The water line is y = 0; every model fits inside one lane (under 1.1 units across).
class CourseModels {
public:
    static constexpr int RockLooks = 3;

    /// 0 a round boulder, 1 a jagged spire, 2 a mossy cluster; other values give 0.
    static std::shared_ptr<engine::Mesh> Rock(int look);
    /// An open sea chest spilling gold.
    static std::shared_ptr<engine::Mesh> Chest();
    /// A gold coin standing on its rim, facing +z.
    static std::shared_ptr<engine::Mesh> Coin();
    static std::shared_ptr<engine::Mesh> Heart();
    /// A crate of three glowing super bombs.
    static std::shared_ptr<engine::Mesh> SuperBombPack();
    /// A red and white buoy with a lamp.
    static std::shared_ptr<engine::Mesh> Buoy();
    /// A floating powder barrel with iron hoops.
    static std::shared_ptr<engine::Mesh> Barrel();
    /// A crate of cannon shells with a short gun barrel lashed on top.
    static std::shared_ptr<engine::Mesh> CannonCrate();

    /// The shared material of these meshes: lit, coloured by their vertices.
    static std::shared_ptr<engine::Material> Material();
};

}  // namespace tovira::content
