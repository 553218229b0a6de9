#include "content/world/WorldBuilder.h"

#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "content/world/WeatherEffects.h"
#include "content/world/WorldLooks.h"
#include "engine/render/Environment.h"
#include "engine/render/MeshBuilder.h"
#include "game/presentation/UvAnimation.h"

namespace tovira::content {

WorldBuilder::Result WorldBuilder::Build(engine::SceneObject& root, engine::SceneObject& advance) {
    Result out;

    engine::SceneObject& camera = SceneKit::Child(advance, "WorldCamera", CameraPosition, CameraEuler);
    out.camera = &camera.AddComponent<engine::Camera>();
    out.camera->fieldOfView = CameraFieldOfView;
    out.camera->nearClip = 0.3f;
    out.camera->farClip = 150.0f;

    // The sun, high and behind the ship's right shoulder, so hulls and sails show their shape.
    engine::SceneObject& sun = SceneKit::Child(root, "WorldLight", {0, 10, 0}, {52, -35, 0});
    out.light = &sun.AddComponent<engine::Light>();
    // Ambient plus sun comes to about 1 on the sea, so each world's sea shows its own colour.
    out.light->intensity = 0.75f;
    engine::Environment::fog = true;
    engine::Environment::fogDensity = 0.022f;
    engine::Environment::ambientLight = {0.42f, 0.42f, 0.46f, 1.0f};

    // The sea rides along too; only its texture moves, so it never ends. It is flat and lit by
    // one normal; the fog is worked out at its vertices, so it is cut into rows across the
    // view (every 5 units) and a few columns, for the fog to follow its curve to the horizon.
    const glm::vec2 seaSize(70.0f, 130.0f);
    const glm::ivec2 seaCells(4, 26);
    auto plane = ContentCache::Get<engine::Mesh>("mesh/sea", [&] {
        return engine::MeshBuilder()
            .Plane(seaSize, seaCells, engine::colors::White, engine::MeshBuilder::Place({0, 0, 0}),
                   seaSize / SeaTile)
            .Build("sea");
    });
    engine::SceneObject& sea = SceneKit::Child(advance, "Sea", {0, 0, seaSize.y * 0.5f - 20.0f});
    auto looks = WorldLooks::Make();
    out.sea = &SceneKit::AddMesh(sea, plane, looks.front().sea);
    for (const auto& look : looks) {
        auto& scroll = sea.AddComponent<UvAnimation>();
        scroll.material = look.sea;
        scroll.speed = {0.01f, SeaScroll};
    }

    // World 0 until the first stage applies it, so the first frame already looks right.
    engine::Environment::skyMaterial = looks.front().skybox;
    engine::Environment::fogColor = looks.front().fogColor;
    out.light->color = looks.front().lightColor;

    engine::SceneObject& worldObject = SceneKit::Child(root, "World");
    out.world = &worldObject.AddComponent<WorldManager>();
    out.world->worldSettings = std::move(looks);
    out.world->sea = out.sea;
    out.world->worldLight = out.light;
    out.world->rain = &WeatherEffects::Rain(advance, CameraPosition, CameraEuler);
    out.world->thunder = &WeatherEffects::Thunder(camera);
    return out;
}

}  // namespace tovira::content
