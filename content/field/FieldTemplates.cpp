/*
 * Describes course objects, items and rock effects as builders that fill an empty root object.
 * `Once` keeps each template in the content cache by name, and the meshes and sprites are shared
 * as well. Pick-ups go through `Floating` for their tag, contact volume and controller, then
 * `Model` for their looks. The tag decides what a pick-up counts as, so objects that look
 * different can act alike. `ForSlot` and `Item` are the two ways in, by course slot and by item
 * name.
 */
#include "content/field/FieldTemplates.h"

#include <array>

#include "content/display/DigitSprites.h"
#include "content/field/CourseModels.h"
#include "content/field/FieldSprites.h"
#include "content/kit/ContentCache.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "game/core/NumberUI.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tags.h"
#include "game/field/ItemController.h"
#include "game/field/RockController.h"
#include "game/presentation/RollAnimation.h"
#include "game/presentation/TweenScale.h"

namespace tovira::content {
namespace {

using engine::SceneObject;
using engine::Template;

SceneObject& Child(SceneObject& parent, const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
    SceneObject& child = parent.GetScene().CreateObject(name, &parent.GetTransform());
    child.GetTransform().SetLocalPosition(position);
    return child;
}

// The mesh sits on a child of its own, apart from the tag, volume and controller on the root. A
// caller can animate the returned object, as the coin and the heart do, without turning the
// contact volume.
SceneObject& Model(SceneObject& parent, std::shared_ptr<engine::Mesh> mesh,
                   glm::vec3 position = glm::vec3(0.0f)) {
    SceneObject& model = Child(parent, "model", position);
    auto& renderer = model.AddComponent<engine::MeshRenderer>();
    renderer.mesh = std::move(mesh);
    renderer.material = CourseModels::Material();
    return model;
}

// What every pick-up on the sea shares: its tag, a contact volume around its model and the
// removal at the clearing boundary.
void Floating(SceneObject& root, const char* tag, float radius, float height) {
    root.SetTag(tag);
    root.AddComponent<engine::TriggerVolume>().SetSphere({0, height, 0}, radius);
    root.AddComponent<ItemController>();
}

// A template made once: copies share its builder.
Template Once(const std::string& name, Template::Builder build) {
    // The cache knows a template by its name alone, and a builder passed under a name already kept
    // is ignored. Every template here therefore needs a name of its own.
    return ContentCache::KeptTemplate(name, std::move(build));
}

void BuildCoin(SceneObject& root) {
    Floating(root, Tags::Coin, 0.32f, 0.3f);
    SceneObject& model = Model(root, CourseModels::Coin(), {0, 0.3f, 0});
    model.AddComponent<RollAnimation>().rollSpeed = {0, 3.0f, 0};  // half a turn a second
}

void BuildRock(SceneObject& root, int look) {
    root.SetTag(Tags::Rock);
    root.AddComponent<engine::TriggerVolume>().SetBox({0, 0.4f, 0}, {0.9f, 0.8f, 0.9f});
    // This object between root and model is what the controller gets as `rollObject`. The counter
    // hangs from the root instead, so turning the rock does not turn its figures.
    SceneObject& roll = Child(root, "roll");
    Model(roll, CourseModels::Rock(look));

    // The hit points: a row of two digit places, hidden until the rock shows it.
    const float height =
        look == 1 ? FieldTemplates::RockCounterHeight + 0.35f : FieldTemplates::RockCounterHeight;
    // For the spire this is 1.35 + 0.35 = 1.7, above its tip at about 1.5; the lower looks keep
    // 1.35.
    SceneObject& hp = Child(root, "hp", {0, height, 0});
    // The figures are a unit tall; over a rock they stand 0.6 high, set closer than a ship's.
    hp.GetTransform().SetLocalScale(glm::vec3(0.6f));
    hp.SetActive(false);
    SceneObject& counterObject = Child(hp, "counter");
    auto& counter = counterObject.AddComponent<ScoreManager>();
    counter.xpitch = 0.36f;
    counter.statusColor = {engine::colors::White, engine::Rgb(255, 96, 80)};
    // Two places show at most 99. A rock with more hit points would need further digits here.
    for (int place = 0; place < 2; ++place) {
        SceneObject& digit = Child(counterObject, "digit" + std::to_string(place));
        auto& renderer = digit.AddComponent<engine::SpriteRenderer>();
        renderer.sortingOrder = 10;
        auto& number = digit.AddComponent<NumberUI>();
        number.spriteList = DigitSprites::Get();
        number.spriteRenderer = &renderer;
        counter.scoreList.emplace_back(number);
    }

    // Added last, since it points at objects made above. Those belong to the same copy as the
    // controller, so each rock drives its own counter.
    auto& rock = root.AddComponent<RockController>();
    rock.scoreManager = &counter;
    rock.hp = &hp;
    rock.rollObject = &roll;
    rock.hitEffect = FieldTemplates::HitEffect();
    rock.crashEffect = FieldTemplates::CrashEffect();
}

}  // namespace

Template FieldTemplates::Rock(int look) {
    // This keeps the index inside `names`, which must have an entry for every look: raising
    // `RockLooks` alone would let an index run past its end.
    if (look < 0 || look >= CourseModels::RockLooks) look = 0;
    static constexpr std::array<const char*, 3> names{"ROCK1", "ROCK2", "ROCK3"};
    return Once(names[static_cast<std::size_t>(look)], [look](SceneObject& root) { BuildRock(root, look); });
}

Template FieldTemplates::Treasure() {
    return Once("TREASURE", [](SceneObject& root) {
        // The chest stands on the course position; its trail of coins lies before it, where the
        // ship meets it first.
        Floating(root, Tags::Coin, 0.42f, 0.3f);
        Model(root, CourseModels::Chest());
        for (int i = 1; i <= 5; ++i) {
            // Each coin is a full copy with its own tag, volume and controller, so it can be
            // picked up alone. Being a child of the chest, it also goes when the chest is removed.
            // The five lie at z = -0.9, -1.8 and so on to -4.5.
            SceneObject& coin = root.GetScene().CreateCopy(Coin(), &root.GetTransform());
            coin.GetTransform().SetLocalPosition({0, 0, -0.9f * static_cast<float>(i)});
        }
    });
}

Template FieldTemplates::Cannon() {
    return Once("CANNON", [](SceneObject& root) {
        // The crate carries the same tag as the item from `SuperBombPack`, so code that goes by
        // tags treats both as one kind of pick-up. The barrel and the buoy share `BombBlocker` in
        // the same way.
        Floating(root, Tags::SuperBombPack, 0.4f, 0.25f);
        Model(root, CourseModels::CannonCrate());
    });
}

Template FieldTemplates::Barrel() {
    return Once("BARREL", [](SceneObject& root) {
        Floating(root, Tags::BombBlocker, 0.36f, 0.3f);
        Model(root, CourseModels::Barrel());
    });
}

Template FieldTemplates::ForSlot(RouteManager::PrefabNo no) {
    using P = RouteManager::PrefabNo;
    switch (no) {
        case P::ROCK1:
            return Rock(0);
        case P::ROCK2:
            return Rock(1);
        case P::ROCK3:
            return Rock(2);
        case P::TREASURE:
            return Treasure();
        case P::CANNON:
            return Cannon();
        case P::BARREL:
            return Barrel();
        default:
            // The invalid template tells `FieldContent::Install` to leave the slot as it is.
            return {};
    }
}

// Items are kept under their tag, the same string that `Item` compares with, while course objects
// use their slot names, so the two sets do not collide in the cache.
Template FieldTemplates::Coin() { return Once(Tags::Coin, BuildCoin); }

Template FieldTemplates::Heart() {
    return Once(Tags::Heart, [](SceneObject& root) {
        Floating(root, Tags::Heart, 0.32f, 0.35f);
        Model(root, CourseModels::Heart(), {0, 0.35f, 0}).AddComponent<RollAnimation>().rollSpeed = {0, 2.0f,
                                                                                                     0};
    });
}

Template FieldTemplates::SuperBombPack() {
    return Once(Tags::SuperBombPack, [](SceneObject& root) {
        Floating(root, Tags::SuperBombPack, 0.34f, 0.2f);
        Model(root, CourseModels::SuperBombPack());
    });
}

Template FieldTemplates::Buoy() {
    return Once(Tags::BombBlocker, [](SceneObject& root) {
        Floating(root, Tags::BombBlocker, 0.3f, 0.25f);
        Model(root, CourseModels::Buoy());
    });
}

Template FieldTemplates::Item(const std::string& name) {
    if (name == Tags::Coin) return Coin();
    if (name == Tags::Heart) return Heart();
    if (name == Tags::SuperBombPack) return SuperBombPack();
    if (name == Tags::BombBlocker) return Buoy();
    return {};
}

Template FieldTemplates::HitEffect() {
    return Once("HitEffect", [](SceneObject& root) {
        auto& spark = root.AddComponent<engine::SpriteRenderer>();
        spark.sprite = FieldSprites::Spark();
        spark.color = engine::Rgb(255, 220, 150);
        spark.additive = true;
        auto& grow = root.AddComponent<TweenScale>();
        // The tween must start by itself, because its completion is what removes the spark: 0.2 s
        // after it appears, grown from 0.2 to 0.9.
        grow.playOnAwake = true;
        grow.useStartScale = true;
        grow.startScale = 0.2f;
        grow.scale = 0.9f;
        grow.time = 0.2f;
        grow.easeType = engine::Ease::Type::EaseOutQuad;
        grow.completeDestroy = true;
    });
}

Template FieldTemplates::CrashEffect() {
    return Once("CrashEffect", [](SceneObject& root) {
        // A grey cloud that outlasts a bright flash; the cloud's end removes both.
        auto& smoke = root.AddComponent<engine::SpriteRenderer>();
        smoke.sprite = FieldSprites::Puff();
        smoke.color = engine::Rgb(150, 146, 140, 200);
        auto& swell = root.AddComponent<TweenScale>();
        swell.playOnAwake = true;
        swell.useStartScale = true;
        swell.startScale = 0.6f;
        swell.scale = 2.0f;
        swell.time = 0.8f;
        swell.easeType = engine::Ease::Type::EaseOutCubic;
        swell.completeDestroy = true;

        // The flash is a child of the cloud, so the two scales multiply. It starts at 0.6 × 0.4 =
        // 0.24; when it ends after 0.3 s the cloud has eased to about 1.66, which makes the flash
        // about 1.66 × 1.6 = 2.65 across.
        SceneObject& flash = Child(root, "flash", {0, 0.3f, 0});
        auto& glow = flash.AddComponent<engine::SpriteRenderer>();
        glow.sprite = FieldSprites::Spark();
        glow.color = engine::Rgb(255, 180, 80);
        glow.additive = true;
        glow.sortingOrder = 1;
        auto& burst = flash.AddComponent<TweenScale>();
        burst.playOnAwake = true;
        burst.useStartScale = true;
        burst.startScale = 0.4f;
        burst.scale = 1.6f;
        burst.time = 0.3f;
        burst.easeType = engine::Ease::Type::EaseOutQuad;
        // This removes the flash alone and leaves the cloud to play on for another half second.
        burst.completeDestroy = true;
    });
}

}  // namespace tovira::content
