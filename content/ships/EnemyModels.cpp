/*
 * Builds the enemy ships and bosses out of simple shapes, each as one mesh plus the points that go
 * with it. `Ship` and `Boss` bring the requested number into range and ask `ContentCache` for that
 * model, passing the function that makes it. A maker adds hull, masts, sails, flag and guns to a
 * single `MeshBuilder`, builds the mesh last, and fills in the sizes and points by hand. Those
 * numbers are not measured from the mesh, so a change of shape must be carried over to them.
 */
#include "content/ships/EnemyModels.h"

#include <array>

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
using P = ShipParts;

// A black pennant with a white skull: a pirate from every side.
void SkullFlag(MeshBuilder& b, vec3 at, float size) {
    // `at` is the top corner nearest the bow; the cloth hangs down 0.7 of `size` and runs aft by
    // the full `size`, lying in the ship's centre plane.
    P::Panel(b,
             {at, at + vec3(0, -size * 0.7f, 0), at + vec3(0, -size * 0.7f, -size), at + vec3(0, 0, -size)},
             Rgb(18, 18, 20));
    // The skull is a ball centred in the cloth's plane, so it bulges out equally on both sides.
    b.Sphere(size * 0.16f, 6, 4, Rgb(240, 240, 230),
             MeshBuilder::Place(at + vec3(0, -size * 0.3f, -size * 0.5f)));
}

// A short black gun on its carriage, its muzzle at `muzzle`, pointing along +z.
void BowGun(MeshBuilder& b, vec3 muzzle, float calibre) {
    // Everything is measured back from the muzzle in calibres, so a gun keeps its proportions at
    // any size. At calibre 0.04 the barrel is 0.28 long and its centre lies 0.14 behind the
    // muzzle.
    const float length = calibre * 7.0f;
    b.Cylinder(calibre, length, 7, Rgb(25, 25, 28),
               MeshBuilder::Place(muzzle - vec3(0, 0, length * 0.5f), {90, 0, 0}));
    b.Cylinder(calibre * 1.35f, calibre * 0.8f, 7, Rgb(40, 38, 36),
               MeshBuilder::Place(muzzle - vec3(0, 0, calibre * 0.3f), {90, 0, 0}));
    // The carriage's top is 1.4 - 0.8 = 0.6 calibres below the barrel's axis, while the barrel's
    // radius is one calibre, so the barrel sits sunk into the wood instead of floating over it.
    b.Box({calibre * 3.0f, calibre * 1.6f, length * 0.6f}, Rgb(70, 45, 30),
          MeshBuilder::Place(muzzle - vec3(0, calibre * 1.4f, length * 0.6f)));
}

// Dark hulls with a blood-red stripe: the enemies' colours.
const HullShape::Colours DarkHull{Rgb(48, 42, 44), Rgb(170, 28, 30), Rgb(28, 24, 26), Rgb(92, 70, 52),
                                  Rgb(40, 34, 36)};

EnemyModels::Model Cutter() {
    EnemyModels::Model m;
    m.name = "enemy-cutter";
    MeshBuilder b;
    HullShape::Add(b, HullShape::Standard(1.0f, 0.44f, 0.11f, 0.05f, 0.35f), DarkHull);
    P::Mast(b, {0, 0.13f, 0.02f}, 0.95f, Rgb(60, 40, 28));
    // One big red lateen sail, the small raider's mark.
    P::Panel(b, {{0, 1.1f, -0.05f}, {0, 0.24f, 0.42f}, {0.04f, 0.22f, -0.38f}}, Rgb(200, 30, 30));
    P::Panel(b, {{0, 1.0f, -0.04f}, {0, 0.55f, 0.2f}, {0.03f, 0.5f, -0.2f}}, Rgb(120, 15, 15));
    SkullFlag(b, {0, 1.12f, 0.02f}, 0.16f);
    m.muzzles = {{0, 0.2f, 0.55f}};
    // Guns are drawn from the same list that the model hands out, which keeps the firing points
    // and the visible muzzles together. Fill `muzzles` before this loop, and move a gun by editing
    // the list.
    for (const vec3& at : m.muzzles) BowGun(b, at, 0.035f);
    m.body = b.Build(m.name);
    m.length = 1.0f;
    m.beam = 0.44f;
    m.hpPos = {0, 1.4f, 0};
    m.hitPos = {0, 0.35f, 0};
    m.contactSize = {0.46f, 0.6f, 1.0f};
    return m;
}

EnemyModels::Model Brig() {
    EnemyModels::Model m;
    m.name = "enemy-brig";
    MeshBuilder b;
    auto sections = HullShape::Standard(1.3f, 0.56f, 0.14f, 0.07f, 0.28f);
    // Raises the deck towards the stern before the hull is built from the sections. The lift
    // starts at nothing at z = -0.25, so there is no step, and reaches the full 0.1 at z = -0.65,
    // half the 1.3 length.
    for (auto& s : sections)
        if (s.z < -0.25f) s.deckY += 0.1f * (-0.25f - s.z) / 0.4f;
    HullShape::Add(b, sections, DarkHull);
    // Five ports a side, from z = -0.32 to 0.32. The 0.29 offset is just over half the 0.56 beam,
    // which keeps them from being buried in the hull's side.
    for (int i = -2; i <= 2; ++i)  // gun ports
        for (float s : {-1.0f, 1.0f})
            b.Box({0.01f, 0.04f, 0.05f}, Rgb(210, 40, 30), MeshBuilder::Place({s * 0.29f, 0.09f, i * 0.16f}));
    const Color cloth = Rgb(26, 24, 28), wood = Rgb(60, 40, 28);
    // Here y is the mast's height, not a position; the foot is set at 0.15. The mast of 1.2 thus
    // carries its sails at 0.15 + 1.104 = 1.254 and 0.15 + 0.696 = 0.846.
    for (const vec3 mast : {vec3(0, 1.05f, 0.25f), vec3(0, 1.2f, -0.15f)}) {
        P::Mast(b, {0, 0.15f, mast.z}, mast.y, wood);
        P::SquareSail(b, {0, 0.15f + mast.y * 0.92f, mast.z + 0.03f}, 0.42f, mast.y * 0.3f, cloth, wood);
        P::SquareSail(b, {0, 0.15f + mast.y * 0.58f, mast.z + 0.03f}, 0.54f, mast.y * 0.34f, cloth, wood);
    }
    SkullFlag(b, {0, 1.42f, -0.15f}, 0.2f);
    m.muzzles = {{-0.13f, 0.24f, 0.7f}, {0.13f, 0.24f, 0.7f}};
    for (const vec3& at : m.muzzles) BowGun(b, at, 0.04f);
    m.body = b.Build(m.name);
    m.length = 1.3f;
    m.beam = 0.56f;
    m.hpPos = {0, 1.7f, 0};
    m.hitPos = {0, 0.4f, 0};
    m.contactSize = {0.56f, 0.7f, 1.3f};
    return m;
}

EnemyModels::Model Frigate() {
    EnemyModels::Model m;
    m.name = "enemy-frigate";
    MeshBuilder b;
    auto sections = HullShape::Standard(1.65f, 0.74f, 0.18f, 0.09f, 0.25f);
    // The same sloping stern as the brig's, but steeper: 0.18 over 0.52, reached at z = -0.82,
    // close to half the 1.65 length.
    for (auto& s : sections)
        if (s.z < -0.3f) s.deckY += 0.18f * (-0.3f - s.z) / 0.52f;
    HullShape::Add(b, sections,
                   {Rgb(30, 28, 32), Rgb(190, 30, 30), Rgb(20, 18, 20), Rgb(80, 60, 45), Rgb(30, 26, 28)});
    for (int i = -4; i <= 4; ++i)
        for (float s : {-1.0f, 1.0f})
            b.Box({0.01f, 0.045f, 0.06f}, Rgb(230, 160, 40),
                  MeshBuilder::Place({s * 0.382f, 0.1f, i * 0.15f}));
    b.Box({0.62f, 0.18f, 0.34f}, Rgb(50, 40, 40), MeshBuilder::Place({0, 0.38f, -0.62f}));  // stern castle
    b.Box({0.64f, 0.04f, 0.36f}, Rgb(170, 25, 25), MeshBuilder::Place({0, 0.48f, -0.62f}));
    const Color black = Rgb(22, 20, 24), red = Rgb(180, 24, 24), wood = Rgb(55, 36, 26);
    struct MastSpec {
        float z, h, w;
    };
    // Each mast sets the size of its own sails: the middle one, 1.4 high and 0.72 wide, gets a
    // black lower sail of full width and a red upper one 0.72 × 0.72, about 0.52 wide.
    for (const MastSpec& ms :
         {MastSpec{0.48f, 1.1f, 0.56f}, MastSpec{0.05f, 1.4f, 0.72f}, MastSpec{-0.38f, 1.05f, 0.5f}}) {
        P::Mast(b, {0, 0.17f, ms.z}, ms.h, wood);
        P::SquareSail(b, {0, 0.17f + ms.h * 0.95f, ms.z + 0.03f}, ms.w * 0.72f, ms.h * 0.3f, red, wood);
        P::SquareSail(b, {0, 0.17f + ms.h * 0.6f, ms.z + 0.03f}, ms.w, ms.h * 0.36f, black, wood);
    }
    SkullFlag(b, {0, 1.62f, 0.05f}, 0.24f);
    m.muzzles = {{-0.2f, 0.28f, 0.88f}, {0.0f, 0.34f, 0.92f}, {0.2f, 0.28f, 0.88f}};
    for (const vec3& at : m.muzzles) BowGun(b, at, 0.045f);
    m.body = b.Build(m.name);
    m.length = 1.65f;
    m.beam = 0.74f;
    m.hpPos = {0, 1.95f, 0};
    m.hitPos = {0, 0.45f, 0};
    m.contactSize = {0.72f, 0.85f, 1.6f};
    return m;
}

struct BossColours {
    Color hull, stripe, castle, sail, trim;
};
// The look is the row index, and each row follows the field order hull, stripe, castle, sail,
// trim. A new look needs a row here as well as a higher `BossLooks`.
constexpr std::array<BossColours, EnemyModels::BossLooks> BossPalette{{
    {Rgb(36, 32, 36), Rgb(180, 30, 30), Rgb(70, 60, 60), Rgb(25, 22, 26), Rgb(200, 40, 40)},
    {Rgb(90, 20, 22), Rgb(230, 180, 40), Rgb(120, 40, 36), Rgb(160, 20, 20), Rgb(240, 190, 40)},
    {Rgb(30, 40, 60), Rgb(230, 230, 235), Rgb(60, 70, 90), Rgb(20, 24, 34), Rgb(90, 200, 255)},
    {Rgb(50, 56, 40), Rgb(200, 120, 30), Rgb(80, 86, 60), Rgb(40, 44, 30), Rgb(250, 140, 30)},
    {Rgb(20, 16, 24), Rgb(160, 60, 220), Rgb(50, 36, 60), Rgb(14, 10, 18), Rgb(255, 60, 120)},
}};

// A floating fortress across the three lanes: a broad hull with a battlemented bow castle, a
// gun in every lane, towers whose number rises with the look, and great black sails.
EnemyModels::Model Fortress(int look) {
    // The index is not checked here; `look` must already be within 0 to `BossLooks` - 1, which
    // `Boss` sees to.
    const BossColours& c = BossPalette[static_cast<std::size_t>(look)];
    EnemyModels::Model m;
    m.name = "boss-" + std::to_string(look);
    MeshBuilder b;
    HullShape::Add(b, HullShape::Standard(3.0f, 3.9f, 0.32f, 0.12f, 0.18f),
                   {c.hull, c.stripe, Rgb(20, 18, 20), Rgb(70, 56, 44), c.hull});
    // The bow castle, with merlons, across the whole beam.
    b.Box({3.2f, 0.36f, 0.5f}, c.castle, MeshBuilder::Place({0, 0.5f, 0.75f}));
    // Thirteen merlons, 0.25 apart and 0.14 wide, leave gaps of 0.11. Their undersides at 0.67 dip
    // just below the castle's top at 0.68, so no slit shows between them.
    for (int i = -6; i <= 6; ++i)
        b.Box({0.14f, 0.14f, 0.5f}, c.castle * Color(0.8f, 0.8f, 0.8f, 1),
              MeshBuilder::Place({i * 0.25f, 0.74f, 0.75f}));
    // The trim is 0.02 larger than the castle on each side, so it stands out as a band instead of
    // sharing the castle's faces.
    b.Box({3.24f, 0.05f, 0.54f}, c.trim, MeshBuilder::Place({0, 0.45f, 0.75f}));
    // Towers: two, and one more for every second look.
    const int towers = 2 + look / 2;
    for (int i = 0; i < towers; ++i) {
        // Spreads the towers evenly from -1.3 to 1.3; four of them stand at about -1.3, -0.43,
        // 0.43 and 1.3.
        const float x =
            towers == 1 ? 0.0f : -1.3f + 2.6f * static_cast<float>(i) / static_cast<float>(towers - 1);
        b.Cylinder(0.24f, 0.9f, 8, c.castle, MeshBuilder::Place({x, 0.75f, -0.3f}));
        b.Cone(0.3f, 0.45f, 8, c.trim, MeshBuilder::Place({x, 1.42f, -0.3f}));
    }
    const Color wood = Rgb(50, 34, 24);
    for (const vec3 mast : {vec3(-0.7f, 2.0f, -0.6f), vec3(0.7f, 2.0f, -0.6f), vec3(0, 2.4f, 0.1f)}) {
        P::Mast(b, {mast.x, 0.3f, mast.z}, mast.y, wood);
        P::SquareSail(b, {mast.x, 0.3f + mast.y * 0.92f, mast.z + 0.05f}, 0.9f, mast.y * 0.3f, c.sail, wood);
        P::SquareSail(b, {mast.x, 0.3f + mast.y * 0.58f, mast.z + 0.05f}, 1.15f, mast.y * 0.34f, c.sail,
                      wood);
        // The coloured band lies 0.07 in front of the sails, so that the cloth does not hide it.
        b.Box({1.0f, mast.y * 0.04f, 0.01f}, c.trim,
              MeshBuilder::Place({mast.x, 0.3f + mast.y * 0.4f, mast.z + 0.12f}));
    }
    SkullFlag(b, {0, 2.85f, 0.1f}, 0.5f);
    // One gun for each lane on the bow castle.
    m.muzzles = {{-1.2f, 0.5f, 1.35f}, {0.0f, 0.5f, 1.35f}, {1.2f, 0.5f, 1.35f}};
    for (const vec3& at : m.muzzles) BowGun(b, at, 0.08f);
    m.fires = {{-1.1f, 0.6f, 0.4f},
               {0.9f, 0.7f, -0.2f},
               {0.0f, 0.8f, 0.8f},
               {-0.4f, 0.6f, -0.8f},
               {1.3f, 0.6f, 0.6f}};
    m.body = b.Build(m.name);
    m.length = 3.0f;
    m.beam = 3.9f;
    m.hpPos = {0, 1.9f, 1.9f};  // before the bow castle, clear of the sails
    m.hitPos = {0, 0.6f, 1.0f};
    m.contactSize = {3.7f, 1.4f, 2.8f};
    return m;
}

}  // namespace

std::shared_ptr<const EnemyModels::Model> EnemyModels::Ship(int size) {
    // The order must match the size numbers, since `size` picks the maker directly.
    static EnemyModels::Model (*const makers[SizeCount])() = {Cutter, Brig, Frigate};
    // The number is corrected before it goes into the key, so size 7 shares the entry "enemy/0"
    // instead of storing a second cutter. Callers get a pointer to const because the model is
    // shared.
    const int i = size < 0 || size >= SizeCount ? 0 : size;
    return ContentCache::Get<Model>("enemy/" + std::to_string(i),
                                    [&] { return std::make_shared<Model>(makers[i]()); });
}

std::shared_ptr<const EnemyModels::Model> EnemyModels::Boss(int look) {
    // As in `Ship`, an unknown look becomes 0 first, which also keeps the palette index in
    // `Fortress` within bounds.
    const int i = look < 0 || look >= BossLooks ? 0 : look;
    return ContentCache::Get<Model>("boss/" + std::to_string(i),
                                    [&] { return std::make_shared<Model>(Fortress(i)); });
}

}  // namespace tovira::content
