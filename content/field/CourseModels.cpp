/*
 * Builds the course's meshes out of coloured primitives and keeps them in the content cache, so a
 * generator runs only when its entry is missing. Each model method hands `Once` a name and a
 * generator, which collects its parts in a `MeshBuilder` and ends with `Build`. The colours belong
 * to the parts, which is why a single white material can serve all the models. Callers share the
 * returned meshes and must not alter them.
 */
#include "content/field/CourseModels.h"

#include <functional>
#include <string>

#include "content/kit/ContentCache.h"
#include "engine/render/MeshBuilder.h"

namespace tovira::content {
namespace {

using engine::MeshBuilder;
using engine::Rgb;

// A model made once, under "mesh/course/" + `name`.
std::shared_ptr<engine::Mesh> Once(const std::string& name,
                                   const std::function<std::shared_ptr<engine::Mesh>()>& make) {
    // The name alone tells models apart: two generators under one name would share whichever mesh
    // was kept first.
    return ContentCache::Get<engine::Mesh>("mesh/course/" + name, make);
}

// The foam that rings anything standing in the sea.
void Foam(MeshBuilder& b, float radius) {
    b.Cylinder(radius, 0.04f, 10, Rgb(232, 244, 250), MeshBuilder::Place({0, 0.0f, 0}));
}

// Look 0 falls to the default case. A new look needs its own case here as well as a higher
// `RockLooks`, or it comes out as the round boulder.
std::shared_ptr<engine::Mesh> MakeRock(int look) {
    MeshBuilder b;
    switch (look) {
        case 1: {  // a dark spire with a broken shoulder
            const engine::Color dark = Rgb(88, 86, 92), mid = Rgb(112, 108, 114);
            b.Frustum(0.48f, 0.3f, 0.5f, 6, mid, MeshBuilder::Place({0, 0.2f, 0}, {0, 15, 0}));
            // Placed by its middle at 0.95 and 1.1 tall, the spire reaches about 1.5 above the
            // water. `BuildRock` raises this look's hit-point counter to clear it, so change the
            // two together.
            b.Cone(0.32f, 1.1f, 5, dark, MeshBuilder::Place({0.02f, 0.95f, 0}, {0, 0, 6}));
            b.Cone(0.2f, 0.6f, 5, mid, MeshBuilder::Place({-0.28f, 0.55f, 0.1f}, {0, 40, -18}));
            Foam(b, 0.55f);
            return b.Build("rock-spire");
        }
        case 2: {  // three boulders under moss
            const engine::Color stone = Rgb(126, 118, 104), moss = Rgb(92, 128, 70);
            b.Sphere(0.34f, 7, 4, stone,
                     MeshBuilder::Place({-0.18f, 0.18f, 0.05f}, {0, 0, 0}, {1.1f, 0.9f, 1.0f}));
            b.Sphere(0.28f, 7, 4, stone,
                     MeshBuilder::Place({0.24f, 0.14f, -0.12f}, {0, 30, 0}, {1.0f, 0.8f, 1.1f}));
            b.Sphere(0.24f, 6, 4, stone, MeshBuilder::Place({0.08f, 0.42f, 0.1f}));
            b.Sphere(0.2f, 6, 3, moss,
                     MeshBuilder::Place({-0.16f, 0.44f, 0.02f}, {0, 0, 0}, {1.2f, 0.45f, 1.1f}));
            b.Sphere(0.14f, 6, 3, moss,
                     MeshBuilder::Place({0.12f, 0.6f, 0.1f}, {0, 0, 0}, {1.2f, 0.4f, 1.2f}));
            Foam(b, 0.55f);
            return b.Build("rock-cluster");
        }
        default: {  // one round grey boulder
            const engine::Color grey = Rgb(140, 138, 132), light = Rgb(168, 164, 156);
            b.Sphere(0.45f, 8, 5, grey, MeshBuilder::Place({0, 0.3f, 0}, {0, 0, 0}, {1.0f, 0.85f, 0.95f}));
            b.Sphere(0.22f, 6, 4, light,
                     MeshBuilder::Place({0.16f, 0.62f, -0.08f}, {0, 20, 0}, {1.0f, 0.7f, 1.0f}));
            Foam(b, 0.52f);
            return b.Build("rock-boulder");
        }
    }
}

}  // namespace

std::shared_ptr<engine::Mesh> CourseModels::Rock(int look) {
    // The range is checked before the key is made, so -1 or 3 shares the entry "rock0" instead of
    // keeping the same boulder again under another key.
    if (look < 0 || look >= RockLooks) look = 0;
    return Once("rock" + std::to_string(look), [look] { return MakeRock(look); });
}

std::shared_ptr<engine::Mesh> CourseModels::Chest() {
    return Once("Chest", [] {
        MeshBuilder b;
        const engine::Color wood = Rgb(122, 74, 38), band = Rgb(212, 170, 60), gold = Rgb(250, 208, 70);
        b.Box({0.7f, 0.36f, 0.46f}, wood, MeshBuilder::Place({0, 0.2f, 0}));
        b.Box({0.72f, 0.06f, 0.48f}, band, MeshBuilder::Place({0, 0.3f, 0}));
        b.Box({0.7f, 0.08f, 0.46f}, wood,
              MeshBuilder::Place({0, 0.52f, -0.18f}, {-55, 0, 0}));  // the lid, open
        // The chest is a solid box with its top at 0.2 + 0.18 = 0.38. The flattened sphere is
        // centred at that height, so only its upper half, 0.28 × 0.45 = 0.126 high, shows as the
        // heap.
        b.Sphere(0.28f, 8, 3, gold, MeshBuilder::Place({0, 0.38f, 0.02f}, {0, 0, 0}, {1.1f, 0.45f, 0.7f}));
        b.Cylinder(0.07f, 0.02f, 8, gold, MeshBuilder::Place({0.22f, 0.47f, 0.12f}, {20, 0, 10}));
        Foam(b, 0.5f);
        return b.Build("chest");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::Coin() {
    return Once("Coin", [] {
        MeshBuilder b;
        b.Cylinder(0.2f, 0.05f, 12, Rgb(244, 196, 48), MeshBuilder::Place({0, 0, 0}, {90, 0, 0}));
        // The inner disc is 0.01 thicker than the outer one and so stands 0.005 proud on both
        // sides. With equal thickness the faces would share a plane and flicker.
        b.Cylinder(0.13f, 0.06f, 12, Rgb(255, 226, 110), MeshBuilder::Place({0, 0, 0}, {90, 0, 0}));
        return b.Build("coin");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::Heart() {
    return Once("Heart", [] {
        MeshBuilder b;
        const engine::Color red = Rgb(226, 48, 72);
        b.Sphere(0.12f, 8, 5, red, MeshBuilder::Place({-0.09f, 0.06f, 0}));
        b.Sphere(0.12f, 8, 5, red, MeshBuilder::Place({0.09f, 0.06f, 0}));
        // Turned half round about z, the cone points down. Its depth scale brings the radius 0.19
        // to about 0.118, close to the lobes' 0.12, so they join evenly.
        b.Cone(0.19f, 0.26f, 8, red, MeshBuilder::Place({0, -0.1f, 0}, {0, 0, 180}, {1.0f, 1.0f, 0.62f}));
        return b.Build("heart");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::SuperBombPack() {
    return Once("SuperBombPack", [] {
        MeshBuilder b;
        const engine::Color crate = Rgb(180, 52, 40), bomb = Rgb(36, 34, 40), fire = Rgb(255, 150, 40);
        b.Box({0.56f, 0.18f, 0.4f}, crate, MeshBuilder::Place({0, 0.09f, 0}));
        for (float x : {-0.17f, 0.0f, 0.17f}) {
            // At 0.27 with radius 0.1 a bomb sinks 0.01 into the crate, whose top is at 0.18, so
            // no gap shows beneath it.
            b.Sphere(0.1f, 7, 4, bomb, MeshBuilder::Place({x, 0.27f, 0}));
            b.Cylinder(0.02f, 0.08f, 5, fire, MeshBuilder::Place({x, 0.39f, 0}));
        }
        return b.Build("super-bomb-pack");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::Buoy() {
    return Once("Buoy", [] {
        MeshBuilder b;
        const engine::Color red = Rgb(214, 46, 40), white = Rgb(240, 240, 236);
        // Each section begins where the one below ends, in height (0.16, then 0.32) and in radius
        // (0.2, then 0.14). Resizing one means moving everything above it.
        b.Frustum(0.26f, 0.2f, 0.16f, 10, red, MeshBuilder::Place({0, 0.08f, 0}));
        b.Frustum(0.2f, 0.14f, 0.16f, 10, white, MeshBuilder::Place({0, 0.24f, 0}));
        b.Frustum(0.14f, 0.08f, 0.16f, 10, red, MeshBuilder::Place({0, 0.4f, 0}));
        b.Sphere(0.07f, 6, 4, Rgb(255, 236, 120), MeshBuilder::Place({0, 0.52f, 0}));
        Foam(b, 0.32f);
        return b.Build("buoy");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::Barrel() {
    return Once("Barrel", [] {
        MeshBuilder b;
        const engine::Color wood = Rgb(150, 96, 52), hoop = Rgb(60, 58, 62);
        b.Cylinder(0.26f, 0.62f, 10, wood, MeshBuilder::Place({0, 0.28f, 0}));
        b.Cylinder(0.275f, 0.05f, 10, hoop, MeshBuilder::Place({0, 0.08f, 0}));
        b.Cylinder(0.275f, 0.05f, 10, hoop, MeshBuilder::Place({0, 0.48f, 0}));
        b.Cylinder(0.08f, 0.03f, 6, Rgb(40, 36, 34), MeshBuilder::Place({0.1f, 0.6f, 0.05f}));
        Foam(b, 0.36f);
        return b.Build("barrel");
    });
}

std::shared_ptr<engine::Mesh> CourseModels::CannonCrate() {
    return Once("CannonCrate", [] {
        MeshBuilder b;
        const engine::Color wood = Rgb(168, 120, 70), iron = Rgb(44, 44, 50), shell = Rgb(250, 160, 50);
        b.Box({0.6f, 0.3f, 0.5f}, wood, MeshBuilder::Place({0, 0.15f, 0}));
        b.Box({0.62f, 0.05f, 0.08f}, iron, MeshBuilder::Place({0, 0.2f, 0.2f}));
        b.Box({0.62f, 0.05f, 0.08f}, iron, MeshBuilder::Place({0, 0.2f, -0.2f}));
        // The quarter turn lays the gun along z. At 0.38 with radius 0.08 its underside rests on
        // the crate's top at 0.3, as the shells do with 0.36 - 0.06.
        b.Cylinder(0.08f, 0.5f, 8, iron, MeshBuilder::Place({0, 0.38f, 0.02f}, {90, 0, 0}));
        b.Cylinder(0.1f, 0.08f, 8, iron, MeshBuilder::Place({0, 0.38f, -0.24f}, {90, 0, 0}));
        b.Sphere(0.06f, 6, 4, shell, MeshBuilder::Place({-0.18f, 0.36f, -0.05f}));
        b.Sphere(0.06f, 6, 4, shell, MeshBuilder::Place({0.18f, 0.36f, 0.08f}));
        Foam(b, 0.46f);
        return b.Build("cannon-crate");
    });
}

std::shared_ptr<engine::Material> CourseModels::Material() {
    // This static lives outside the content cache, so clearing the cache leaves the material in
    // place while the meshes are made anew.
    static const auto material = engine::Material::Create("course", engine::colors::White);
    return material;
}

}  // namespace tovira::content
