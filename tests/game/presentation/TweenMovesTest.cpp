/*
 * Sends an object through a list of timed points and checks its position, its step counter and
 * what is removed or deactivated at the end. The walk starts on activation, so the list and the
 * options have to be set while the object is inactive. Points are read as absolute positions, as
 * offsets from the position at activation or as world positions, depending on isRelative and
 * isLocal.
 */
#include "game/presentation/TweenMoves.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::TweenMoves;
using tovira::testing::TestWorld;

namespace {

// Three points, half a second each, on an object that starts at (0, 0, 1).
struct TweenMovesTest : ::testing::Test {
    TestWorld world;
    SceneObject& object = world.Scene().CreateObject("mover");
    // Follows the object because Configure() uses it during initialisation.
    TweenMoves& moves = Configure();

    TweenMoves& Configure() {
        object.SetActive(false);
        object.GetTransform().SetLocalPosition({0, 0, 1});
        auto& m = object.AddComponent<TweenMoves>();
        m.toPositions = {{0.5f, {1, 0, 0}}, {0.5f, {1, 1, 0}}, {0.5f, {0, 1, 0}}};
        return m;
    }
    glm::vec3 Position() const { return object.GetTransform().LocalPosition(); }
};

}  // namespace

TEST_F(TweenMovesTest, VisitsThePointsInOrderAndDeactivatesAtTheEnd) {
    moves.completeActiveOff = true;
    object.SetActive(true);
    world.RunSeconds(0.5);
    EXPECT_EQ(Position(), glm::vec3(1, 0, 0));
    world.RunSeconds(0.5);
    EXPECT_EQ(Position(), glm::vec3(1, 1, 0));
    EXPECT_TRUE(object.ActiveSelf());
    world.RunSeconds(0.5);
    EXPECT_EQ(Position(), glm::vec3(0, 1, 0));
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_EQ(moves.step, 3);
}

TEST_F(TweenMovesTest, RelativePointsAreOffsetsFromThePositionAtActivation) {
    moves.isRelative = true;
    object.SetActive(true);
    EXPECT_EQ(moves.startPos, glm::vec3(0, 0, 1));
    world.RunSeconds(0.5);
    // The offset (1, 0, 0) is added to the start (0, 0, 1); read as an absolute point it would
    // have left z at 0.
    EXPECT_EQ(Position(), glm::vec3(1, 0, 1));
}

TEST_F(TweenMovesTest, ALaterActivationGoesOnWithTheNextPoint) {
    object.SetActive(true);
    world.RunSeconds(0.75);  // the first point reached, half-way to the second
    object.SetActive(false);
    world.RunSeconds(1);
    object.SetActive(true);
    // The counter already reads 3 while the move to the third point is just beginning, so it
    // counts points begun, not reached. The interrupted second point is not taken up again.
    EXPECT_EQ(moves.step, 3);
    world.RunSeconds(0.25);  // from where it stopped, half-way to the second point, straight on
    // Midway between the stopping place (1, 0.5, 0) and the third point (0, 1, 0).
    EXPECT_NEAR(Position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(Position().y, 0.75f, 1e-4f);
    world.RunSeconds(0.25);
    EXPECT_EQ(Position(), glm::vec3(0, 1, 0));
}

TEST_F(TweenMovesTest, CompleteDestroyRemovesTheDestroyObjectWhenSetAndElseItself) {
    SceneObject& holder = world.Scene().CreateObject("holder");
    moves.completeDestroy = true;
    moves.destroyObject = holder;
    // With a single point left, the walk ends after 0.5 s.
    moves.toPositions.resize(1);
    engine::Ref<SceneObject> self(object);
    engine::Ref<SceneObject> other(holder);
    object.SetActive(true);
    world.RunSeconds(0.5);
    EXPECT_FALSE(other);
    EXPECT_TRUE(self);

    // No destroyObject is set here, so completion removes the moving object itself.
    SceneObject& lone = world.Scene().CreateObject("lone");
    lone.SetActive(false);
    auto& loneMoves = lone.AddComponent<TweenMoves>();
    loneMoves.completeDestroy = true;
    loneMoves.toPositions = {{0.25f, {1, 0, 0}}};
    engine::Ref<SceneObject> loneRef(lone);
    lone.SetActive(true);
    world.RunSeconds(0.25);
    EXPECT_FALSE(loneRef);
}

TEST_F(TweenMovesTest, WorldPointsIgnoreTheParentsOffset) {
    SceneObject& parent = world.Scene().CreateObject("parent");
    parent.GetTransform().SetLocalPosition({5, 0, 0});
    object.GetTransform().SetParent(&parent.GetTransform());
    moves.isLocal = false;
    object.SetActive(true);
    // Parenting kept the local position (0, 0, 1), so the world position recorded at activation is
    // (5, 0, 1).
    EXPECT_EQ(moves.startPos, glm::vec3(5, 0, 1));
    world.RunSeconds(0.5);
    // Read as a local point, (1, 0, 0) would have ended at x = 6 in the world.
    EXPECT_EQ(object.GetTransform().Position(), glm::vec3(1, 0, 0));
}
