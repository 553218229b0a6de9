/*
 * Turns a constant table of colours into the settings the world manager applies. For each row Make
 * creates a sky and a sea material and copies the fog and light colours, keeping the table's
 * order, so a row's position is its world number.
 */
#include "content/world/WorldLooks.h"

#include "content/world/SeaTexture.h"

namespace tovira::content {

using engine::Color;
using engine::Material;
using engine::Rgb;

namespace {

struct Look {
    // Needed in every row: the table's size is fixed by Count, so a missing row would be
    // zero-filled and its null name would break the string joins in Make.
    const char* name;
    Color zenith, horizon, sea, light;
    bool rain;
};

// Seas are kept saturated and mid-bright so that the ships, rocks and coins stand out on them.
constexpr Look Looks[WorldLooks::Count] = {
    {"morning", Rgb(110, 170, 240), Rgb(255, 214, 178), Rgb(70, 185, 205), Rgb(255, 238, 214), false},
    {"noon", Rgb(40, 120, 235), Rgb(190, 228, 255), Rgb(30, 140, 220), Rgb(255, 255, 250), false},
    {"sunset", Rgb(80, 55, 140), Rgb(255, 140, 80), Rgb(70, 95, 170), Rgb(255, 190, 140), false},
    {"storm", Rgb(52, 60, 72), Rgb(120, 132, 142), Rgb(55, 95, 105), Rgb(180, 190, 205), true},
    {"night", Rgb(8, 12, 40), Rgb(40, 55, 110), Rgb(30, 60, 130), Rgb(150, 170, 240), false},
};

}  // namespace

std::vector<WorldManager::WorldSetting> WorldLooks::Make() {
    std::vector<WorldManager::WorldSetting> out;
    for (const Look& look : Looks) {
        WorldManager::WorldSetting s;
        s.skybox =
            Material::Create(std::string("sky-") + look.name, look.zenith, Material::Shading::SkyGradient);
        s.skybox->secondaryColor = look.horizon;
        s.sea = Material::Create(std::string("sea-") + look.name, look.sea, Material::Shading::Lit);
        // The rain flag also picks the choppy sea, so a rainy world can't have the calm one.
        s.sea->texture = look.rain ? SeaTexture::Rough() : SeaTexture::Calm();
        s.fogColor = look.horizon;
        s.lightColor = look.light;
        s.isRain = look.rain;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace tovira::content
