#include "content/ships/EnemyShips.h"

#include <algorithm>
#include <array>
#include <string>

#include "content/display/DigitSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/effects/ShipExplosion.h"
#include "content/effects/SwallowSplash.h"
#include "content/field/FieldTemplates.h"
#include "content/kit/ContentCache.h"
#include "content/kit/SceneKit.h"
#include "content/ships/BombTemplates.h"
#include "content/ships/EnemyModels.h"
#include "content/ships/ShipEffects.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Interpolated.h"
#include "game/core/GameConst.h"
#include "game/core/NumberUI.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tags.h"
#include "game/field/EnemyController.h"
#include "game/presentation/TweenMove.h"

namespace tovira::content {
namespace {

using engine::Color;
using engine::Ease;
using engine::SceneObject;
using glm::vec3;

// Models are built bow to +z; enemies sail towards falling z, so their hulls turn round and
// every point of the model lands mirrored in the ship's own frame.
constexpr vec3 Turned(vec3 p) { return {-p.x, p.y, -p.z}; }

// The foam behind the stern and the spray at the bow, in the model's frame.
SceneObject& Wake(SceneObject& hull, const EnemyModels::Model& m) {
    SceneObject& wake = SceneKit::Child(hull, "Wake", {0, 0.02f, -m.length * 0.5f});
    const auto flat = engine::SpriteRenderer::Facing::Plane;
    SceneObject& fan = SceneKit::Child(wake, "Fan", {0, 0, -1.0f}, {-90, 0, 0}, {m.beam * 2.0f, 1.2f, 1});
    SceneKit::AddSprite(fan, EffectSprites::Wake(), Color(1, 1, 1, 0.7f), false, flat);
    SceneObject& bow = SceneKit::Child(wake, "BowSpray", {0, 0, m.length}, {-90, 0, 0});
    SceneKit::AddSprite(bow, EffectSprites::Ring(), Color(1, 1, 1, 0.7f), false, flat);
    SceneKit::AddRipple(bow, {.fromScale = vec3(m.beam * 0.8f),
                              .toScale = vec3(m.beam * 1.7f),
                              .fromAlpha = 0.7f,
                              .toAlpha = 0.0f,
                              .time = 0.6f,
                              .loop = true});
    wake.SetActive(false);
    return wake;
}

// Two digits over the ship, drawn over the effects; hidden until the controller shows them.
ScoreManager& HpCounter(SceneObject& root, vec3 at, float size) {
    SceneObject& hp = SceneKit::Child(root, "Hp", at, {}, vec3(size));
    hp.SetActive(false);
    SceneObject& counterObject = SceneKit::Child(hp, "Counter");
    auto& counter = counterObject.AddComponent<ScoreManager>();
    counter.xpitch = 0.36f;
    counter.statusColor = {Color(1.0f, 0.82f, 0.75f, 1.0f), Color(1.0f, 0.25f, 0.2f, 1.0f)};
    const auto digits = DigitSprites::Get();
    for (int place = 0; place < 2; ++place) {
        SceneObject& d = SceneKit::Child(counterObject, "Digit" + std::to_string(place));
        auto& sprite = SceneKit::AddSprite(d, digits[0]);
        sprite.sortingOrder = 10;
        auto& number = d.AddComponent<NumberUI>();
        number.spriteList = digits;
        number.spriteRenderer = &sprite;
        counter.scoreList.emplace_back(&number);
    }
    return counter;
}

// A red glow at a muzzle, pulsing while the gun is about to fire.
SceneObject& ReadyMarker(SceneObject& root, vec3 at, float size) {
    SceneObject& ready = SceneKit::Child(root, "CannonReady", at, {}, vec3(size));
    SceneKit::AddSprite(ready, EffectSprites::Glow(), Color(1.0f, 0.2f, 0.1f, 1.0f), true).sortingOrder = 6;
    SceneKit::AddRipple(ready, {.fromScale = vec3(size * 0.6f),
                                .toScale = vec3(size * 1.2f),
                                .fromAlpha = 0.6f,
                                .toAlpha = 1.0f,
                                .time = 0.12f,
                                .loop = true,
                                .pingPong = true});
    ready.SetActive(false);
    return ready;
}

// What every enemy ship shares: its tag and contact volume, its controller with hit points,
// wake, guns and effects. `hull` holds the turned-round models.
EnemyController& Common(SceneObject& root, EnemyController::ENEMY_TYPE type, const EnemyModels::Model& m,
                        SceneObject& hull, float readySize, float counterSize) {
    const auto t = static_cast<std::size_t>(type);
    root.SetTag(Tags::EnemyShips[t]);
    root.AddComponent<engine::TriggerVolume>().SetBox({0, m.contactSize.y * 0.5f - 0.15f, 0}, m.contactSize);
    auto& ec = root.AddComponent<EnemyController>();
    ec.EnemyType = type;
    ec.scoreManager = &HpCounter(root, Turned(m.hpPos), counterSize);
    ec.hp = &ec.scoreManager->Owner().GetTransform().Parent()->Owner();
    ec.wake = &Wake(hull, m);
    ec.hitPos = &SceneKit::Child(root, "HitPos", Turned(m.hitPos));
    // Balls leave clear of the ship's own volume: the boss takes hits from boss bombs.
    const float clear = m.contactSize.z * 0.5f + BombTemplates::BossRadius + 0.1f;
    for (const vec3& muzzle : m.muzzles) {
        EnemyController::CannonData cannon;
        vec3 at = Turned(muzzle);
        at.z = std::min(at.z - 0.05f, -clear);
        cannon.cannonReady = &ReadyMarker(root, at, readySize);
        ec.cannonList.push_back(cannon);
    }
    ec.bombTemplate =
        type == EnemyController::ENEMY_TYPE::BOSS ? BombTemplates::BossBomb() : BombTemplates::EnemyBomb();
    ec.crashEffect = ShipExplosion::Template();
    ec.hitEffect = FieldTemplates::HitEffect();
    ec.itemGetEffect = SwallowSplash::Template();
    ec.itemGetEffectParents = &SceneKit::Child(root, "SwallowAt", {0, 0.1f, -m.length * 0.5f});
    root.AddComponent<engine::Interpolated>();
    return ec;
}

void BuildShip(SceneObject& root, int size) {
    const auto m = EnemyModels::Ship(size);
    SceneObject& hull = SceneKit::Child(root, "Hull", {}, {0, 180, 0});
    SceneObject& body = SceneKit::Child(hull, "Body");
    SceneKit::AddMesh(body, m->body, SceneKit::VertexColourMaterial());
    Common(root, static_cast<EnemyController::ENEMY_TYPE>(size), *m, hull, 0.35f + 0.05f * size, 0.42f);
}

void BuildBoss(SceneObject& root) {
    const auto first = EnemyModels::Boss(0);
    SceneObject& hull = SceneKit::Child(root, "Hull", {}, {0, 180, 0});
    auto& ec = Common(root, EnemyController::ENEMY_TYPE::BOSS, *first, hull, 0.7f, 1.1f);
    for (int look = 0; look < EnemyModels::BossLooks; ++look) {
        SceneObject& model = SceneKit::Child(hull, "Boss" + std::to_string(look));
        SceneKit::AddMesh(model, EnemyModels::Boss(look)->body, SceneKit::VertexColourMaterial());
        // Only the stage's look shows; the controller picks it when the boss starts.
        model.SetActive(look == 0);
        ec.bossModels.emplace_back(model);
    }
    // Fires break out over the deck one a second, then the smoke and the sinking.
    for (const vec3& spot : first->fires) {
        SceneObject& fire = ShipEffects::CrashFire(root);
        fire.GetTransform().SetLocalPosition(Turned(spot));
        fire.GetTransform().SetLocalScale(vec3(1.6f));
        ec.bossCrashEffects.emplace_back(fire);
    }
    SceneObject& smoke = ShipEffects::Smoke(root);
    smoke.GetTransform().SetLocalPosition({0, 1.0f, 0});
    smoke.GetTransform().SetLocalScale(vec3(2.4f));
    ec.bossSmokeEffect = &smoke;
    auto& sink = root.AddComponent<TweenMove>();
    sink.time = EnemyShips::BossSinkTime;
    sink.isLocal = false;
    sink.easeType = Ease::Type::EaseInQuad;
    ec.bossSinkingAction = &sink;
}

// A template made once: copies share its builder.
template <class Build>
engine::Template Once(const std::string& name, Build build) {
    return ContentCache::KeptTemplate(name, std::move(build));
}

}  // namespace

engine::Template EnemyShips::Ship(int size) {
    if (size < 0 || size >= EnemyModels::SizeCount) size = 0;
    static constexpr std::array<const char*, EnemyModels::SizeCount> names{"ENEMY1", "ENEMY2", "ENEMY3"};
    return Once(names[static_cast<std::size_t>(size)], [size](SceneObject& root) { BuildShip(root, size); });
}

engine::Template EnemyShips::Boss() { return Once("ENEMY4", BuildBoss); }

}  // namespace tovira::content
