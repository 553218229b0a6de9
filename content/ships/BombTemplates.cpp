/*
 * Builds the templates for the four kinds of cannonball. Each template wraps a builder that works
 * on one root object: Body gives the root everything the play needs (tag, physics, trigger,
 * controller), and child objects then add what the eye sees, so looks can change without touching
 * how a ball flies or hits. The two enemy kinds share EnemyBall for their looks and differ in key,
 * size and colour. Meshes and the unlit materials come from ContentCache under string keys, shared
 * between balls.
 */
#include "content/ships/BombTemplates.h"

#include "content/effects/EffectSprites.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/Interpolated.h"
#include "game/core/Tags.h"
#include "game/field/BombController.h"
#include "game/presentation/RollAnimation.h"

namespace tovira::content {

using engine::Color;
using glm::vec3;

namespace {

// The key alone identifies the cached mesh; radius and colour are not part of it. A ball of
// another size or colour therefore needs a key of its own, or it could be handed the mesh built
// earlier. The "mesh/" prefix keeps it apart from a material cached under the same key.
std::shared_ptr<engine::Mesh> Ball(const char* key, float radius, Color colour) {
    return ContentCache::Get<engine::Mesh>(std::string("mesh/") + key, [&] {
        return engine::MeshBuilder().SetSmooth(true).Sphere(radius, 10, 6, colour).Build(key);
    });
}

// The defaults make a player's bomb; the enemy kinds pass their own tag, mass and radius. Mass is
// what sets the speed, as the fire push is the same for all: 100 × 0.02 / 0.16 gives 12.5 units a
// second, while 0.36 gives about 5.6 and 0.4 gives 5.
void Body(engine::SceneObject& root, const char* tag = Tags::PlayerBomb, float mass = BombTemplates::Mass,
          float radius = BombTemplates::Radius) {
    root.SetTag(tag);
    auto& body = root.AddComponent<engine::PhysicsBody>();
    body.SetMass(mass);
    // With neither drag nor gravity the ball keeps the speed of its push and flies level.
    body.SetDrag(0.0f);
    body.SetUseGravity(false);
    root.AddComponent<engine::TriggerVolume>().SetSphere(vec3(0.0f), radius);
    root.AddComponent<BombController>();
    root.AddComponent<engine::Interpolated>();
}

// An enemy's cannonball: glowing red iron under a red halo, its smoke trailing behind it
// (towards rising z, since it flies towards the player).
void EnemyBall(engine::SceneObject& root, const char* key, float radius, Color iron, Color halo) {
    engine::SceneObject& ball = SceneKit::Child(root, "Ball");
    SceneKit::AddMesh(ball, Ball(key, radius, iron),
                      ContentCache::Get<engine::Material>(std::string("material/") + key, [key] {
                          return engine::Material::Create(key, engine::colors::White,
                                                          engine::Material::Shading::Unlit);
                      }));
    // The sizes follow the drawn radius: an ordinary enemy ball of 0.1445 gets a halo that pulses
    // between about 0.72 and 1.01.
    engine::SceneObject& glow = SceneKit::Child(root, "Glow", {}, {}, vec3(radius * 6.0f));
    SceneKit::AddSprite(glow, EffectSprites::Glow(), halo, true).sortingOrder = 1;
    SceneKit::AddRipple(glow, {.fromScale = vec3(radius * 5.0f),
                               .toScale = vec3(radius * 7.0f),
                               .fromAlpha = 0.7f,
                               .toAlpha = 1.0f,
                               .time = 0.15f,
                               .loop = true,
                               .pingPong = true});
    // The offset grows with the ball too, 2.5 radii back, or about 0.36 for an ordinary enemy's.
    engine::SceneObject& trail = SceneKit::Child(root, "Trail", {0, 0.02f, radius * 2.5f}, {},
                                                 vec3(radius * 3.0f, radius * 3.0f, 1.0f));
    SceneKit::AddSprite(trail, EffectSprites::Smoke(), Color(0.25f, 0.22f, 0.24f, 0.6f));
}

}  // namespace

engine::Template BombTemplates::Bomb() {
    return engine::Template(Tags::PlayerBomb, [](engine::SceneObject& root) {
        Body(root);
        engine::SceneObject& ball = SceneKit::Child(root, "Ball");
        // The ball is drawn at 0.11 but hits with the 0.15 trigger sphere from Body, so it touches
        // slightly before it seems to.
        SceneKit::AddMesh(ball, Ball("cannonball", 0.11f, engine::Rgb(40, 42, 50)),
                          SceneKit::VertexColourMaterial());
        // A faint glow and a wisp of smoke keep the ball in sight on a dark sea.
        engine::SceneObject& glow = SceneKit::Child(root, "Glow", {}, {}, vec3(0.45f));
        SceneKit::AddSprite(glow, EffectSprites::Glow(), Color(1.0f, 0.75f, 0.4f, 0.35f), true);
        // Falling z is behind a player's ball, so the sign is the reverse of the one in EnemyBall.
        engine::SceneObject& trail =
            SceneKit::Child(root, "Trail", {0, 0.02f, -0.25f}, {}, vec3(0.3f, 0.3f, 1.0f));
        SceneKit::AddSprite(trail, EffectSprites::Smoke(), Color(0.9f, 0.9f, 0.9f, 0.45f));
    });
}

// Only the template's name differs in kind: the root still gets the PlayerBomb tag, mass and
// radius from Body's defaults, so it flies and hits like the plain bomb.
engine::Template BombTemplates::SuperBomb() {
    return engine::Template("SuperBomb", [](engine::SceneObject& root) {
        Body(root);
        engine::SceneObject& core = SceneKit::Child(root, "Core");
        SceneKit::AddMesh(core, Ball("superball", 0.13f, engine::Rgb(255, 240, 170)),
                          ContentCache::Get<engine::Material>("material/super-bomb", [] {
                              return engine::Material::Create("super-bomb", engine::colors::White,
                                                              engine::Material::Shading::Unlit);
                          }));
        engine::SceneObject& halo = SceneKit::Child(root, "Halo");
        SceneKit::AddSprite(halo, EffectSprites::Glow(), Color(1.0f, 0.55f, 0.15f, 1.0f), true).sortingOrder =
            1;
        // The halo is given no scale of its own because the ripple drives it, between 0.7 and
        // 1.05.
        SceneKit::AddRipple(halo, {.fromScale = vec3(0.7f),
                                   .toScale = vec3(1.05f),
                                   .fromAlpha = 0.75f,
                                   .toAlpha = 1.0f,
                                   .time = 0.12f,
                                   .loop = true,
                                   .pingPong = true});
        engine::SceneObject& spark = SceneKit::Child(root, "Spark", {}, {}, vec3(0.6f));
        // Order 2 puts the spark over the halo, which has order 1.
        SceneKit::AddSprite(spark, EffectSprites::Spark(), Color(1.0f, 0.95f, 0.6f, 1.0f), true)
            .sortingOrder = 2;
        spark.AddComponent<RollAnimation>().rollSpeed = {0, 0, 12};
        engine::SceneObject& tail = SceneKit::Child(root, "Tail", {0, 0, -0.35f}, {}, vec3(0.45f));
        SceneKit::AddSprite(tail, EffectSprites::Glow(), Color(1.0f, 0.35f, 0.1f, 0.7f), true);
    });
}

engine::Template BombTemplates::EnemyBomb() {
    return engine::Template(Tags::EnemyBomb, [](engine::SceneObject& root) {
        Body(root, Tags::EnemyBomb, EnemyMass, EnemyRadius);
        // The ball is drawn at 85% of its trigger radius: 0.17 × 0.85 = 0.1445.
        EnemyBall(root, "enemy-ball", EnemyRadius * 0.85f, engine::Rgb(200, 40, 20),
                  Color(1.0f, 0.15f, 0.05f, 0.8f));
    });
}

engine::Template BombTemplates::BossBomb() {
    return engine::Template(Tags::BossBomb, [](engine::SceneObject& root) {
        // BossRadius also sets how far ahead of the hull EnemyShips puts the muzzles, so a change
        // here moves those as well.
        Body(root, Tags::BossBomb, BossMass, BossRadius);
        EnemyBall(root, "boss-ball", BossRadius * 0.85f, engine::Rgb(120, 20, 160),
                  Color(0.9f, 0.1f, 0.6f, 0.85f));
    });
}

}  // namespace tovira::content
