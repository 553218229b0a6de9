/*
 * Exercises the feedback for hits on the player and on a boss, each with full and with reduced
 * motion. One test lowers the hit points in GameData and watches an image's alpha and the camera's
 * position; the other lowers a boss's score counter and watches the hull's material. Neither calls
 * the feedback component directly: it picks up the change while the world steps, so each test runs
 * a few frames before the hit and checks again once the effect has had time to end.
 */
#include "game/play/HitFeedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

#include "engine/app/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tags.h"
#include "game/field/EnemyController.h"
#include "tests/support/TestWorld.h"

using tovira::GameData;
using tovira::HitFeedback;
using tovira::SaveData;
using tovira::testing::TestWorld;

namespace {

TEST(HitFeedback, ALostHitPointFlashesAndShakesUnlessMotionIsReducedAndTheCameraComesBackToRest) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        TestWorld world;
        GameData::Reset();
        SaveData::SetReducedMotion(reduced);
        // Set before the component exists, so that 3 is the level it starts from and the later 2
        // is a loss of one.
        GameData::SetPlayerHp(3);
        engine::Scene& scene = world.Scene();
        // Away from the origin, so a camera put back to zero instead of to its own resting place
        // would fail the checks below.
        const glm::vec3 rest(0.0f, 2.5f, -4.0f);
        engine::SceneObject& cameraObject = scene.CreateObject("Camera");
        cameraObject.GetTransform().SetLocalPosition(rest);
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        auto& image = scene.CreateObject("Flash").AddComponent<engine::Image>();
        auto& feedback = scene.CreateObject("Feedback").AddComponent<HitFeedback>();
        feedback.flash = &image;
        feedback.camera = &camera;
        world.Step(5);
        EXPECT_EQ(image.color.a, 0.0f) << "no flash before a hit";
        EXPECT_EQ(cameraObject.GetTransform().LocalPosition(), rest);

        GameData::SetPlayerHp(2);
        float strongest = 0.0f, farthest = 0.0f;
        // The peaks are gathered over six frames because a shake can pass close to rest in any
        // single one.
        for (int i = 0; i < 6; ++i) {
            world.Step();
            strongest = std::max(strongest, image.color.a);
            const glm::vec3 d = cameraObject.GetTransform().LocalPosition() - rest;
            // Takes the largest offset on one axis, not the length of the vector, so the amplitude
            // limit below applies per axis: an offset of (0.03, 0.04, 0) counts as 0.04, not 0.05.
            farthest = std::max({farthest, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        }
        if (reduced) {
            EXPECT_EQ(strongest, 0.0f);
            EXPECT_EQ(farthest, 0.0f);
        } else {
            EXPECT_GT(strongest, 0.1f);
            EXPECT_GT(farthest, 0.005f);
            EXPECT_LE(farthest, HitFeedback::ShakeAmplitude) << "a small shake";
        }

        world.RunSeconds(1.0);
        EXPECT_EQ(image.color.a, 0.0f) << "the flash is short";
        // Compared without a tolerance, so even a tiny offset left behind by the shake fails.
        EXPECT_EQ(cameraObject.GetTransform().LocalPosition(), rest) << "the camera is back exactly";

        // A heart picked up is no hit.
        GameData::SetPlayerHp(3);
        world.Step(3);
        EXPECT_EQ(image.color.a, 0.0f);
    }
}

TEST(HitFeedback, ABossHitFlashesItsHullWhiteForAMomentUnlessMotionIsReduced) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        TestWorld world;
        GameData::Reset();
        SaveData::SetReducedMotion(reduced);
        engine::Scene& scene = world.Scene();
        engine::SceneObject& bossObject = scene.CreateObject("Boss");
        bossObject.SetTag(tovira::Tags::Boss);
        auto& counter = bossObject.AddComponent<tovira::ScoreManager>();
        auto& boss = bossObject.AddComponent<tovira::EnemyController>();
        boss.EnemyType = tovira::EnemyController::ENEMY_TYPE::BOSS;
        boss.scoreManager = &counter;
        auto& hull =
            scene.CreateObject("Hull", &bossObject.GetTransform()).AddComponent<engine::MeshRenderer>();
        // Kept as the reference for both later checks: another material on the hull means the
        // flash is showing, and this one means it has been restored.
        const auto own = engine::Material::Create("hull", engine::Color(0.3f, 0.2f, 0.1f, 1.0f));
        hull.material = own;
        scene.CreateObject("Feedback").AddComponent<HitFeedback>();
        engine::Log::SetConsoleEnabled(false);  // a boss alone, without the play's managers
        world.Step(3);
        // The test sets no starting score itself. It needs more than 1 here so that taking one
        // point leaves at least 1, which is a hit and not a counter run down to zero.
        ASSERT_GT(counter.score, 1);

        counter.SetScore(counter.score - 1);
        world.Step();
        // One line covers both passes: with full motion the material must differ from the hull's
        // own, with reduced motion it must not.
        EXPECT_EQ(hull.material != own, !reduced) << "white at the hit";
        world.RunSeconds(0.5);
        EXPECT_EQ(hull.material, own) << "and its own colours again after";
        engine::Log::SetConsoleEnabled(true);
    }
}

}  // namespace
