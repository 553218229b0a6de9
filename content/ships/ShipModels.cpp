/*
 * Models the six player ships out of simple solids and gives each the measures that the scene is
 * built from. A maker function per ship lofts a hull with `HullShape`, adds cabins, masts and
 * sails to the same `MeshBuilder`, and bakes them into one body mesh. `Get` picks the maker by id
 * and keeps the result in the content cache. In all of them the bow points to +z, the water line
 * is y = 0, and boxes and cylinders are placed by their centres.
 */
#include "content/ships/ShipModels.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "content/kit/ContentCache.h"
#include "content/ships/HullShape.h"
#include "content/ships/ShipParts.h"
#include "engine/render/MeshBuilder.h"

namespace tovira::content {
namespace {

using engine::Color;
using engine::MeshBuilder;
using engine::Rgb;
using glm::vec3;

// Short names for the static functions of `ShipParts`. A call through a function pointer cannot
// use default arguments, so every argument has to be written out in the calls below.
constexpr auto Panel = &ShipParts::Panel;
constexpr auto SquareSail = &ShipParts::SquareSail;
constexpr auto Mast = &ShipParts::Mast;
constexpr auto Flag = &ShipParts::Flag;

// The ships. Their looks: a distinct outline from behind and above (where the camera is), and
// colours that stand out on every sea.

ShipModels::Model Sloop() {
    ShipModels::Model m;
    m.name = "sloop";
    MeshBuilder b;
    // The bare colours fill `HullShape::Colours` by position: topside, stripe, bottom, deck,
    // transom. The other ships do the same, so changing the order of those fields would repaint
    // them all.
    HullShape::Add(
        b, HullShape::Standard(1.1f, 0.48f, 0.12f, 0.05f, 0.35f),
        {Rgb(40, 140, 240), Rgb(250, 250, 252), Rgb(240, 240, 245), Rgb(222, 178, 120), Rgb(30, 110, 200)});
    b.Box({0.22f, 0.1f, 0.26f}, Rgb(250, 250, 250), MeshBuilder::Place({0, 0.19f, -0.22f}));  // cabin
    // The roof is 0.02 larger than the cabin each way and its underside (0.235) lies just below
    // the cabin's top (0.24), so no gap shows between them.
    b.Box({0.24f, 0.03f, 0.28f}, Rgb(230, 70, 60), MeshBuilder::Place({0, 0.25f, -0.22f}));
    Mast(b, {0, 0.14f, 0.08f}, 1.05f, Rgb(120, 80, 50));
    // Mainsail aft of the mast with its boom swung out, jib to the other side: both show
    // their faces to a follower.
    Panel(b, {{0, 1.15f, 0.07f}, {0, 0.26f, 0.07f}, {0.26f, 0.26f, -0.36f}}, Rgb(252, 250, 240));
    Panel(b, {{0, 1.0f, 0.1f}, {0, 0.2f, 0.52f}, {-0.2f, 0.24f, 0.16f}}, Rgb(255, 214, 70));
    // The boom follows the sail's lower edge, from (0, 0.07) to (0.26, -0.36) in x and z. Its
    // centre is the middle of that edge, its length is about 0.5 and its turn is atan(0.26 /
    // 0.43), about 31 degrees. Moving the sail's corner means working out all three again.
    b.Cylinder(0.016f, 0.5f, 5, Rgb(120, 80, 50),
               MeshBuilder::Place({0.13f, 0.26f, -0.145f}, {90, 31, 0}));  // boom
    Flag(b, {0, 1.22f, 0.08f}, 0.16f, Rgb(235, 50, 60));
    m.body = b.Build("ship-sloop");
    // Length and beam repeat the figures given to `HullShape::Standard` and must be changed with
    // them: `PlayerShipBuilder` places and sizes the wake and the bow spray from these two.
    m.length = 1.1f;
    m.beam = 0.48f;
    // Over the highest point of the rig, here the flag at 1.22, so that the digits do not sink
    // into it.
    m.hpPos = {0, 1.45f, 0};
    m.hitPos = {0, 0.35f, 0};
    // A little smaller than the hull. The builder centres the volume at half its height less 0.15,
    // so a height of 0.6 covers y from -0.15 to 0.45, not the mast and sails.
    m.contactSize = {0.46f, 0.6f, 1.05f};
    return m;
}

ShipModels::Model Junk() {
    ShipModels::Model m;
    m.name = "junk";
    MeshBuilder b;
    // The loop below lifts the deck edge before the hull is lofted. The lift starts from nothing
    // at z = -0.2 and reaches the full 0.12 at the transom, z = -0.65, because 0.45 is the
    // distance between them; there is no step in the deck.
    auto sections = HullShape::Standard(1.3f, 0.58f, 0.14f, 0.06f, 0.25f);
    // A high, square stern.
    for (auto& s : sections)
        if (s.z < -0.2f) s.deckY += 0.12f * (-0.2f - s.z) / 0.45f;
    HullShape::Add(
        b, sections,
        {Rgb(205, 45, 35), Rgb(245, 190, 40), Rgb(60, 30, 20), Rgb(170, 110, 60), Rgb(240, 190, 50)});
    b.Box({0.4f, 0.14f, 0.3f}, Rgb(120, 50, 30), MeshBuilder::Place({0, 0.3f, -0.45f}));  // stern house
    b.Box({0.46f, 0.03f, 0.36f}, Rgb(40, 120, 90), MeshBuilder::Place({0, 0.39f, -0.45f}));
    // Painted eyes at the bow.
    for (float s : {-1.0f, 1.0f}) {
        b.Box({0.02f, 0.07f, 0.07f}, Rgb(255, 255, 255),
              MeshBuilder::Place({s * 0.17f, 0.13f, 0.42f}, {0, s * 20, 0}));
        // The pupil is thicker than the white and set slightly further out and forward, so it
        // shows through the white's face.
        b.Box({0.03f, 0.035f, 0.035f}, Rgb(10, 10, 10),
              MeshBuilder::Place({s * 0.175f, 0.13f, 0.43f}, {0, s * 20, 0}));
    }
    // Two battened sails, fanned, the main one taller.
    const Color cloth = Rgb(240, 130, 50), batten = Rgb(70, 35, 20);
    // The sail leans: its top edge is shifted by 0.12 of the width to +x and 0.05 aft. For w = 0.5
    // the foot runs from -0.25 to 0.25 and the top from -0.19 to 0.31.
    auto junkSail = [&](float z, float h, float w) {
        Mast(b, {0, 0.14f, z}, h + 0.2f, Rgb(90, 55, 35));
        const vec3 foot(0, 0.3f, z - 0.02f);
        Panel(b,
              {foot + vec3(-w * 0.5f, 0, 0), foot + vec3(w * 0.5f, 0, 0), foot + vec3(w * 0.62f, h, -0.05f),
               foot + vec3(-w * 0.38f, h * 1.05f, -0.05f)},
              cloth);
        for (int i = 0; i <= 4; ++i) {
            const float t = i / 4.0f;
            // Both ends move by the same share of the lean as the cloth at height t, which keeps
            // the battens on the sail. Each is 0.04 longer than the cloth is wide there, so it
            // sticks out 0.02 on either side.
            const float left = -w * 0.5f + t * w * 0.12f, right = w * 0.5f + t * w * 0.12f;
            b.Box({right - left + 0.04f, 0.018f, 0.03f}, batten,
                  MeshBuilder::Place(foot + vec3((left + right) * 0.5f, h * t, -0.05f * t)));
        }
    };
    // Both sails have their foot at 0.3, so the main one reaches about 1.1 and stands out over the
    // shorter one astern, at about 0.9, when seen from behind.
    junkSail(0.12f, 0.8f, 0.5f);
    junkSail(-0.3f, 0.58f, 0.38f);
    Flag(b, {0, 1.2f, 0.12f}, 0.15f, Rgb(250, 220, 60));
    m.body = b.Build("ship-junk");
    m.length = 1.3f;
    m.beam = 0.58f;
    m.hpPos = {0, 1.5f, 0};
    m.hitPos = {0, 0.4f, 0};
    m.contactSize = {0.56f, 0.7f, 1.25f};
    return m;
}

// The one ship with moving parts: it fills `wheel` and `wheelPositions` besides the body.
ShipModels::Model PaddleSteamer() {
    ShipModels::Model m;
    m.name = "paddle-steamer";
    MeshBuilder b;
    HullShape::Add(
        b, HullShape::Standard(1.35f, 0.56f, 0.12f, 0.03f, 0.3f),
        {Rgb(250, 250, 250), Rgb(220, 40, 45), Rgb(200, 40, 40), Rgb(160, 120, 80), Rgb(250, 250, 250)});
    // Two decks of cabins with green roofs.
    b.Box({0.46f, 0.14f, 0.8f}, Rgb(250, 248, 235), MeshBuilder::Place({0, 0.21f, -0.08f}));
    b.Box({0.52f, 0.03f, 0.86f}, Rgb(40, 150, 90), MeshBuilder::Place({0, 0.29f, -0.08f}));
    b.Box({0.34f, 0.12f, 0.45f}, Rgb(250, 248, 235), MeshBuilder::Place({0, 0.36f, -0.15f}));
    b.Box({0.4f, 0.03f, 0.5f}, Rgb(40, 150, 90), MeshBuilder::Place({0, 0.43f, -0.15f}));
    // Seven panes a side, centred on the cabin like its walls. The wall is at x = 0.23 and a pane
    // reaches 0.236; set flush, the two faces would flicker against each other.
    for (int i = -3; i <= 3; ++i)  // windows
        for (float s : {-1.0f, 1.0f})
            b.Box({0.01f, 0.05f, 0.06f}, Rgb(60, 120, 200),
                  MeshBuilder::Place({s * 0.231f, 0.22f, -0.08f + i * 0.1f}));
    // Tall funnel with a red band, and a little pilot house.
    b.Cylinder(0.07f, 0.55f, 8, Rgb(30, 30, 35), MeshBuilder::Place({0, 0.7f, 0.08f}));
    b.Cylinder(0.075f, 0.08f, 8, Rgb(230, 50, 40), MeshBuilder::Place({0, 0.86f, 0.08f}));
    // The funnel ends at 0.975 and this flared lip starts at 0.97, so the two overlap slightly.
    b.Frustum(0.075f, 0.11f, 0.06f, 8, Rgb(30, 30, 35), MeshBuilder::Place({0, 1.0f, 0.08f}));
    b.Box({0.18f, 0.1f, 0.14f}, Rgb(250, 248, 235), MeshBuilder::Place({0, 0.5f, 0.18f}));
    // Wheel boxes; the wheels themselves turn.
    for (float s : {-1.0f, 1.0f}) {
        // Equal radii make a ten-sided drum, and the 90 degree turn about z lays its axis along x,
        // like an axle.
        b.Frustum(0.21f, 0.21f, 0.1f, 10, Rgb(225, 45, 40),
                  MeshBuilder::Place({s * 0.33f, 0.12f, -0.02f}, {0, 0, 90}, {1, 1, 1}));
        m.wheelPositions.push_back({s * 0.33f, 0.1f, -0.02f});
    }
    Flag(b, {0, 0.62f, -0.4f}, 0.14f, Rgb(40, 90, 220));
    b.Cylinder(0.012f, 0.3f, 4, Rgb(90, 60, 40), MeshBuilder::Place({0, 0.47f, -0.4f}));
    m.body = b.Build("ship-paddle-steamer");

    // The wheel is a mesh of its own, modelled around the origin with its axle along x, so that
    // `RollAnimation` turns it about its centre. The builder puts a copy at each of the
    // `wheelPositions`.
    MeshBuilder w;
    // Each bar passes through the centre and makes two paddles, so six bars 30 degrees apart fill
    // the circle. At 0.13 they are wider than the 0.1 of the wheel box and stick out at both
    // sides, where their turning can be seen.
    for (int i = 0; i < 6; ++i)
        w.Box({0.13f, 0.4f, 0.05f}, Rgb(250, 220, 60), MeshBuilder::Place({0, 0, 0}, {i * 30.0f, 0, 0}));
    w.Cylinder(0.06f, 0.14f, 8, Rgb(60, 40, 30), MeshBuilder::Place({0, 0, 0}, {0, 0, 90}));
    m.wheel = w.Build("ship-paddle-wheel");
    m.length = 1.35f;
    m.beam = 0.56f;
    m.hpPos = {0, 1.3f, 0};
    m.hitPos = {0, 0.45f, 0};
    // Wider than the beam of 0.56, because it takes in the paddle wheels, which reach about 0.395
    // to each side.
    m.contactSize = {0.78f, 0.6f, 1.3f};
    return m;
}

ShipModels::Model Galleon() {
    ShipModels::Model m;
    m.name = "galleon";
    MeshBuilder b;
    // As on the junk, the deck rises aft: from nothing at z = -0.25 to 0.16 at the transom, z =
    // -0.75.
    auto sections = HullShape::Standard(1.5f, 0.66f, 0.16f, 0.08f, 0.25f);
    for (auto& s : sections)
        if (s.z < -0.25f) s.deckY += 0.16f * (-0.25f - s.z) / 0.5f;  // the stern castle rises
    HullShape::Add(
        b, sections,
        {Rgb(130, 70, 30), Rgb(250, 200, 50), Rgb(60, 35, 20), Rgb(190, 140, 90), Rgb(110, 60, 25)});
    for (int i = -3; i <= 3; ++i)
        for (float s : {-1.0f, 1.0f})
            b.Box({0.01f, 0.035f, 0.05f}, Rgb(30, 20, 10),
                  MeshBuilder::Place({s * 0.342f, 0.09f, i * 0.15f}));
    b.Box({0.56f, 0.16f, 0.32f}, Rgb(150, 85, 40), MeshBuilder::Place({0, 0.34f, -0.55f}));  // stern castle
    b.Box({0.58f, 0.04f, 0.34f}, Rgb(190, 35, 35), MeshBuilder::Place({0, 0.43f, -0.55f}));
    // The castle's back wall is at z = -0.71; centred at -0.715, the panes stand just clear of it.
    for (float x : {-0.15f, 0.0f, 0.15f})  // stern windows glow
        b.Box({0.07f, 0.06f, 0.01f}, Rgb(255, 230, 120), MeshBuilder::Place({x, 0.33f, -0.715f}));
    // Leans 65 degrees from upright towards the bow and reaches z of about 1.08, well past the
    // hull's end at 0.75. `length` and `contactSize` leave it out.
    b.Cylinder(0.02f, 0.5f, 5, Rgb(110, 70, 40),
               MeshBuilder::Place({0, 0.26f, 0.85f}, {65, 0, 0}));  // bowsprit
    const Color cloth = Rgb(250, 240, 215), wood = Rgb(100, 65, 35), trim = Rgb(200, 40, 40);
    struct MastSpec {
        float z, h, w;
    };
    // Sails, cross and flag are all placed by the mast's own height and width, so a new mast needs
    // only one more entry. The cross sits at 0.42 of the height, which is 0.6 less half of the
    // main course's 0.36.
    for (const MastSpec& ms :
         {MastSpec{0.42f, 1.05f, 0.52f}, MastSpec{0.02f, 1.3f, 0.66f}, MastSpec{-0.36f, 0.95f, 0.46f}}) {
        Mast(b, {0, 0.15f, ms.z}, ms.h, wood);
        SquareSail(b, {0, 0.15f + ms.h * 0.95f, ms.z + 0.03f}, ms.w * 0.72f, ms.h * 0.3f, cloth, wood);
        SquareSail(b, {0, 0.15f + ms.h * 0.6f, ms.z + 0.03f}, ms.w, ms.h * 0.36f, cloth, wood);
        // A red cross on the main course.
        b.Box({ms.w * 0.12f, ms.h * 0.3f, 0.01f}, trim,
              MeshBuilder::Place({0, 0.15f + ms.h * 0.42f, ms.z + 0.09f}));
        Flag(b, {0, 0.15f + ms.h + 0.08f, ms.z}, 0.14f, trim);
    }
    m.body = b.Build("ship-galleon");
    m.length = 1.5f;
    m.beam = 0.66f;
    m.hpPos = {0, 1.75f, 0};
    m.hitPos = {0, 0.45f, 0};
    m.contactSize = {0.64f, 0.8f, 1.45f};
    return m;
}

ShipModels::Model Ironclad() {
    ShipModels::Model m;
    m.name = "iron-clad";
    MeshBuilder b;
    auto sections = HullShape::Standard(1.45f, 0.62f, 0.09f, 0.02f, 0.35f);
    HullShape::Add(
        b, sections,
        {Rgb(120, 138, 156), Rgb(250, 200, 40), Rgb(150, 40, 30), Rgb(170, 70, 50), Rgb(100, 115, 132)});
    // Armoured casemate, a turret with twin guns, a funnel with a band.
    b.Frustum(0.3f, 0.22f, 0.14f, 8, Rgb(150, 162, 176),
              MeshBuilder::Place({0, 0.16f, -0.15f}, {0, 22.5f, 0}, {1, 1, 1.6f}));
    b.Cylinder(0.15f, 0.12f, 10, Rgb(175, 185, 198), MeshBuilder::Place({0, 0.29f, 0.3f}));
    b.Cylinder(0.155f, 0.025f, 10, Rgb(230, 60, 40), MeshBuilder::Place({0, 0.36f, 0.3f}));
    // The barrels run from z = 0.32 to 0.68. The turret's face is at 0.45, so their rear ends are
    // buried in it and 0.23 shows.
    for (float s : {-1.0f, 1.0f})
        b.Cylinder(0.028f, 0.36f, 6, Rgb(50, 55, 62),
                   MeshBuilder::Place({s * 0.06f, 0.3f, 0.5f}, {90, 0, 0}));
    b.Cylinder(0.08f, 0.38f, 8, Rgb(60, 64, 70), MeshBuilder::Place({0, 0.45f, -0.2f}));
    b.Cylinder(0.085f, 0.07f, 8, Rgb(250, 200, 40), MeshBuilder::Place({0, 0.56f, -0.2f}));
    b.Box({0.16f, 0.12f, 0.14f}, Rgb(110, 120, 132), MeshBuilder::Place({0, 0.32f, 0.02f}));  // bridge
    // Slightly wider than the bridge and 0.01 ahead of its front, so one box shows as a window
    // band across the front and round both corners.
    b.Box({0.17f, 0.03f, 0.06f}, Rgb(120, 200, 255), MeshBuilder::Place({0, 0.34f, 0.07f}));
    Mast(b, {0, 0.22f, -0.5f}, 0.55f, Rgb(60, 64, 70));
    Flag(b, {0, 0.78f, -0.5f}, 0.16f, Rgb(40, 200, 90));
    m.body = b.Build("ship-iron-clad");
    m.length = 1.45f;
    m.beam = 0.62f;
    m.hpPos = {0, 1.1f, 0};
    m.hitPos = {0, 0.35f, 0};
    m.contactSize = {0.6f, 0.55f, 1.4f};
    return m;
}

ShipModels::Model Flagship() {
    ShipModels::Model m;
    m.name = "golden-flagship";
    MeshBuilder b;
    // The same rising deck as the galleon's, with the full 0.2 reached at the transom, z = -0.8.
    auto sections = HullShape::Standard(1.6f, 0.72f, 0.17f, 0.09f, 0.25f);
    for (auto& s : sections)
        if (s.z < -0.25f) s.deckY += 0.2f * (-0.25f - s.z) / 0.55f;
    HullShape::Add(
        b, sections,
        {Rgb(255, 200, 40), Rgb(130, 40, 170), Rgb(120, 30, 120), Rgb(150, 40, 40), Rgb(240, 170, 30)});
    b.Box({0.62f, 0.18f, 0.36f}, Rgb(255, 210, 70), MeshBuilder::Place({0, 0.38f, -0.6f}));  // stern castle
    b.Box({0.66f, 0.04f, 0.4f}, Rgb(200, 30, 50), MeshBuilder::Place({0, 0.49f, -0.6f}));
    for (float x : {-0.2f, -0.07f, 0.07f, 0.2f})
        b.Box({0.07f, 0.07f, 0.01f}, Rgb(255, 250, 200), MeshBuilder::Place({x, 0.37f, -0.785f}));
    for (float s : {-1.0f, 1.0f})  // stern lanterns
        b.Sphere(0.045f, 6, 4, Rgb(255, 240, 150), MeshBuilder::Place({s * 0.3f, 0.6f, -0.76f}));
    b.Cylinder(0.022f, 0.6f, 5, Rgb(200, 150, 40), MeshBuilder::Place({0, 0.3f, 0.92f}, {62, 0, 0}));
    const Color cloth = Rgb(150, 50, 200), stripe = Rgb(255, 210, 60), wood = Rgb(160, 110, 40);
    struct MastSpec {
        float z, h, w;
    };
    for (const MastSpec& ms :
         {MastSpec{0.45f, 1.15f, 0.58f}, MastSpec{0.02f, 1.45f, 0.74f}, MastSpec{-0.38f, 1.05f, 0.52f}}) {
        Mast(b, {0, 0.17f, ms.z}, ms.h, wood);
        SquareSail(b, {0, 0.17f + ms.h * 0.95f, ms.z + 0.03f}, ms.w * 0.72f, ms.h * 0.3f, cloth, wood);
        SquareSail(b, {0, 0.17f + ms.h * 0.6f, ms.z + 0.03f}, ms.w, ms.h * 0.36f, cloth, wood);
        b.Box({ms.w * 1.0f, ms.h * 0.05f, 0.01f}, stripe,
              MeshBuilder::Place({0, 0.17f + ms.h * 0.44f, ms.z + 0.1f}));
        // The ball caps the mast, and the flag below is set 0.12 above the ball's centre to clear
        // it. On the main mast that puts the flag at 1.76, which `hpPos` has to stay above.
        b.Sphere(0.035f, 6, 4, stripe, MeshBuilder::Place({0, 0.17f + ms.h + 0.02f, ms.z}));
        Flag(b, {0, 0.17f + ms.h + 0.14f, ms.z}, 0.18f, Rgb(230, 30, 50));
    }
    m.body = b.Build("ship-golden-flagship");
    m.length = 1.6f;
    m.beam = 0.72f;
    m.hpPos = {0, 1.95f, 0};
    m.hitPos = {0, 0.5f, 0};
    m.contactSize = {0.7f, 0.85f, 1.55f};
    return m;
}

}  // namespace

// An id out of range gives ship 0, and the cache key is made from the corrected index, so -1 and 0
// share one entry. Callers get the same read-only model.
std::shared_ptr<const ShipModels::Model> ShipModels::Get(int id) {
    // The order is the meaning of the ids. A maker too many does not compile, but one too few for
    // `Count` leaves a null pointer at the end, so change the two together.
    static ShipModels::Model (*const makers[Count])() = {Sloop,   Junk,     PaddleSteamer,
                                                         Galleon, Ironclad, Flagship};
    const int i = id < 0 || id >= Count ? 0 : id;
    return ContentCache::Get<Model>("ship/" + std::to_string(i),
                                    [&] { return std::make_shared<Model>(makers[i]()); });
}

}  // namespace tovira::content
