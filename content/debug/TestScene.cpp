/*
 * Builds a small 3D scene with a canvas over it, made wholly in code from generated textures and
 * meshes. BuildTestScene sets up the environment, calls one helper per part, and last adds a
 * TestSceneDriver that is handed the box, the button and the two materials that change at run
 * time. Those materials are shared pointers held by both renderer and driver, so what the driver
 * writes is what gets drawn. The two texture makers keep no state and can be called on their own.
 */
#include "content/debug/TestScene.h"

#include <algorithm>
#include <cmath>

#include "content/debug/TestSceneDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tovira::content {

using engine::Color;
using engine::MeshBuilder;
using engine::Rgb;

namespace {
constexpr float Tau = 6.28318530718f;

// Pins an object to one point of its parent: with both anchors equal there is nothing to stretch
// between, so sizeDelta is the full size and position is the offset from that point. Adds the
// RectTransform itself, so call it once per object.
engine::RectTransform& Rect(engine::SceneObject& o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& r = o.AddComponent<engine::RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.sizeDelta = size;
    o.GetTransform().SetLocalPosition({position, 0.0f});
    return r;
}

engine::Text& Label(engine::Scene& scene, engine::Transform& parent, const char* name, const char* text,
                    int size, Color color) {
    auto& o = scene.CreateObject(name, &parent);
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.outline = 6.0f;
    t.outlineColor = Color(0, 0, 0, 0.7f);
    return t;
}
}  // namespace

std::shared_ptr<engine::Texture> MakeWaveTexture(int size) {
    auto texture = engine::Texture::Create("sea waves", size, size);
    // The sea repeats this tile many times and scrolls it past its edge, so clamping would smear
    // the last row.
    texture->wrap = engine::Texture::Wrap::Repeat;
    const Color deep = Rgb(22, 78, 150), crest = Rgb(150, 210, 240);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            // Whole numbers of waves across the tile, so that it repeats without a seam.
            float h = 0.5f * std::sin(Tau * (2 * u + 3 * v)) + 0.3f * std::sin(Tau * (5 * u - 2 * v) + 1.3f) +
                      0.2f * std::sin(Tau * (-3 * u + 7 * v) + 0.4f);
            // The three amplitudes add up to 1, so h lies in -1 to 1 and this maps it to 0 to 1;
            // the clamp only catches rounding.
            h = std::clamp(h * 0.5f + 0.5f, 0.0f, 1.0f);
            // Foam rises from 0 at a height of 0.82 to 1 at the very top: h = 0.91 gives 0.5,
            // which adds 0.15 to red, green and blue. Squaring h in the mix keeps middle heights
            // nearer the deep colour, 0.5 counting as 0.25.
            const float foam = h > 0.82f ? (h - 0.82f) / 0.18f : 0.0f;
            texture->SetPixel(
                x, y, glm::mix(deep, crest, h * h) + Color(foam * 0.3f, foam * 0.3f, foam * 0.3f, 0.0f));
        }
    return texture;
}

std::shared_ptr<engine::Texture> MakeGlowTexture(int size) {
    auto texture = engine::Texture::Create("glow", size, size, engine::colors::Clear);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            // Beyond the rim the square would grow again: a corner of a 64-pixel tile has r of
            // about 1.39 and would get an alpha of 0.15, so everything from 1 outward is cut to
            // clear.
            const float a = r >= 1.0f ? 0.0f : (1.0f - r) * (1.0f - r);
            texture->SetPixel(x, y, Color(1, 1, 1, a));
        }
    return texture;
}

namespace {

// A clear sky fading into a light fog.
void SetSky() {
    // The environment is static and not part of the scene, so it is reset before the new values go
    // in.
    engine::Environment::Reset();
    auto sky = engine::Material::Create("sky", Rgb(40, 110, 210), engine::Material::Shading::SkyGradient);
    sky->secondaryColor = Rgb(200, 225, 245);
    engine::Environment::skyMaterial = sky;
    engine::Environment::fog = true;
    // The same colour as the sky's second one and the camera's background, so that distant sea
    // melts into the backdrop.
    engine::Environment::fogColor = Rgb(200, 225, 245);
    engine::Environment::fogDensity = 0.018f;
    engine::Environment::ambientLight = Color(0.42f, 0.45f, 0.52f, 1.0f);
}

void AddCameraAndSun(engine::Scene& scene) {
    auto& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.GetTransform().SetLocalPosition({0.0f, 3.2f, -6.0f});
    cameraObject.GetTransform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
    cameraObject.AddComponent<engine::Camera>().backgroundColor = Rgb(200, 225, 245);

    auto& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
    auto& light = sun.AddComponent<engine::Light>();
    light.color = Rgb(255, 244, 225);
    light.intensity = 0.9f;
}

// The sea, its waves a repeating texture; returns its material, which the driver scrolls.
std::shared_ptr<engine::Material> AddSea(engine::Scene& scene) {
    auto sea = engine::Material::Create("sea", Rgb(175, 210, 240));
    sea->texture = MakeWaveTexture(128);
    // Both ways a tile covers about 6.7 units (40 / 6 and 120 / 18), which keeps the waves
    // unstretched; change the repeats together with the plane's size.
    sea->mainTextureScale = {6.0f, 18.0f};
    auto& seaObject = scene.CreateObject("Sea");
    seaObject.GetTransform().SetLocalPosition({0.0f, 0.0f, 50.0f});
    auto& seaRenderer = seaObject.AddComponent<engine::MeshRenderer>();
    seaRenderer.mesh = MeshBuilder().Plane({40.0f, 120.0f}, {1, 1}, engine::colors::White).Build("sea");
    seaRenderer.material = sea;
    return sea;
}

// A box with a small one turned on top; the driver spins it and changes its colour.
engine::SceneObject& AddBox(engine::Scene& scene, std::shared_ptr<engine::Material>& material) {
    material = engine::Material::Create("box", engine::colors::White);
    // Equal to the colour the driver's Toggle sets on even clicks, so the second click brings the
    // box back to its starting look.
    material->color = Rgb(230, 90, 50);
    auto& box = scene.CreateObject("Box");
    box.GetTransform().SetLocalPosition({0.0f, 0.9f, 3.0f});
    auto& boxRenderer = box.AddComponent<engine::MeshRenderer>();
    // Both boxes go into one mesh, so they turn and move as one. The small one sits flush on the
    // large: 0.7 + 0.25, half of each height, gives 0.95.
    boxRenderer.mesh =
        MeshBuilder()
            .Box({1.4f, 1.4f, 1.4f}, engine::colors::White)
            .Box({0.5f, 0.5f, 0.5f}, Rgb(250, 230, 120), MeshBuilder::Place({0, 0.95f, 0}, {0, 45, 0}))
            .Build("box");
    boxRenderer.material = material;
    return box;
}

// One flattened, low-polygon mesh and one material serve all the rocks. The mesh reaches 0.7 below
// centres that lie just above the water, so the rocks stand in the sea, at growing distances for
// the fog to act on.
void AddRocks(engine::Scene& scene) {
    auto rockMaterial = engine::Material::Create("rock", Rgb(140, 130, 120));
    auto rockMesh = MeshBuilder()
                        .Sphere(1.0f, 7, 5, engine::colors::White, MeshBuilder::Place({}, {}, {1, 0.7f, 1}))
                        .Build("rock");
    const glm::vec3 rocks[] = {{-3.5f, 0.2f, 10.0f}, {3.0f, 0.1f, 16.0f}, {-1.0f, 0.1f, 28.0f}};
    for (const glm::vec3& at : rocks) {
        auto& rock = scene.CreateObject("Rock");
        rock.GetTransform().SetLocalPosition(at);
        auto& r = rock.AddComponent<engine::MeshRenderer>();
        r.mesh = rockMesh;
        r.material = rockMaterial;
    }
}

void AddGlow(engine::Scene& scene) {
    auto glow = std::make_shared<engine::Sprite>();
    glow->texture = MakeGlowTexture(64);
    glow->pixelsPerUnit = 40.0f;
    auto& spark = scene.CreateObject("Glow");
    spark.GetTransform().SetLocalPosition({-1.8f, 2.6f, 5.0f});
    auto& sprite = spark.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = glow;
    sprite.color = Rgb(255, 220, 90);
}

// Texts in two scripts, a badge, a bar two thirds full and a button; returns the button.
engine::Button& AddCanvas(engine::Scene& scene) {
    auto& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddComponent<engine::Canvas>();
    engine::Transform& canvas = canvasObject.GetTransform();

    auto& stage = Label(scene, canvas, "Stage", "STAGE12", 120, engine::colors::White);
    Rect(stage.Owner(), {0.5f, 1.0f}, {0.0f, -260.0f}, {900.0f, 170.0f});
    auto& over = Label(scene, canvas, "GameOver", "ゲームオーバー", 110, Rgb(255, 215, 60));
    Rect(over.Owner(), {0.5f, 0.5f}, {0.0f, 160.0f}, {1000.0f, 170.0f});

    auto& badge = scene.CreateObject("Badge", &canvas);
    Rect(badge, {0.0f, 1.0f}, {130.0f, -130.0f}, {150.0f, 150.0f});
    auto& badgeImage = badge.AddComponent<engine::Image>();
    badgeImage.shape = engine::Image::Shape::Circle;
    badgeImage.color = Rgb(255, 255, 255, 220);

    auto& barBack = scene.CreateObject("BarBack", &canvas);
    Rect(barBack, {0.5f, 0.5f}, {0.0f, -60.0f}, {800.0f, 44.0f});
    auto& back = barBack.AddComponent<engine::Image>();
    back.shape = engine::Image::Shape::Rounded;
    back.cornerRadius = 22.0f;
    back.color = Color(0, 0, 0, 0.45f);
    auto& barFill = scene.CreateObject("BarFill", &canvas);
    // Same place and size as the back, and made later so that it is drawn over it; fillAmount then
    // leaves 35 percent of the back in view.
    Rect(barFill, {0.5f, 0.5f}, {0.0f, -60.0f}, {800.0f, 44.0f});
    auto& fill = barFill.AddComponent<engine::Image>();
    fill.shape = engine::Image::Shape::Rounded;
    fill.cornerRadius = 22.0f;
    fill.fillAmount = 0.65f;
    fill.color = Rgb(90, 220, 120);

    auto& buttonObject = scene.CreateObject("ColourButton", &canvas);
    Rect(buttonObject, {0.5f, 0.0f}, {0.0f, 220.0f}, {560.0f, 150.0f});
    auto& panel = buttonObject.AddComponent<engine::Image>();
    panel.shape = engine::Image::Shape::Rounded;
    panel.cornerRadius = 40.0f;
    panel.color = Rgb(30, 110, 210);
    auto& button = buttonObject.AddComponent<engine::Button>();
    button.targetGraphic = &panel;
    auto& caption =
        Label(scene, buttonObject.GetTransform(), "Caption", "COLOUR 色", 64, engine::colors::White);
    caption.outline = 0.0f;
    // The caption covers the whole button, so it must let presses through to the panel, which is
    // the button's target graphic.
    caption.raycastTarget = false;
    auto& captionRect = caption.Owner().AddComponent<engine::RectTransform>();
    captionRect.anchorMin = {0, 0};
    captionRect.anchorMax = {1, 1};
    captionRect.sizeDelta = {0, 0};
    return button;
}

}  // namespace

void BuildTestScene(engine::Scene& scene) {
    SetSky();
    AddCameraAndSun(scene);
    auto sea = AddSea(scene);
    std::shared_ptr<engine::Material> boxMaterial;
    engine::SceneObject& box = AddBox(scene, boxMaterial);
    AddRocks(scene);
    AddGlow(scene);
    engine::Button& button = AddCanvas(scene);

    // Wired after everything exists, and to be complete before the driver's OnStart, which reads
    // the button once to add its listener.
    auto& driver = scene.CreateObject("TestSceneDriver").AddComponent<TestSceneDriver>();
    driver.box = &box;
    driver.sea = sea;
    driver.boxMaterial = boxMaterial;
    driver.button = &button;
}

}  // namespace tovira::content
