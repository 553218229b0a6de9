/*
 * Checks how a course is laid out ahead of the ship and which course tables are accepted. The
 * layout tests build tracks in code, move the ship's carrier and step one frame at a time, then
 * read the course parent's children, whose names carry the template slot and the group's running
 * count. The table tests feed JSON text to ParseTable and compare the start of the one error it
 * logs. The rest cover missing templates, starting further along, equal seeds, and fillings that
 * must end even for tracks the loader would refuse.
 */
#include "game/field/RouteManager.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/core/GameData.h"
#include "game/field/RockController.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::GameData;
using tovira::RouteManager;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;
using PrefabNo = RouteManager::PrefabNo;

namespace {

// Left and right are lane units, not world units: 1 stands for x 1.2.
RouteManager::RoutePiece Piece(PrefabNo no, float left, float right) { return {no, left, right}; }
RouteManager::LotteryGroup Group(std::vector<RouteManager::RoutePiece> pieces) {
    return {"", std::move(pieces)};
}
// Leaves pitchLong at its default, with which groups stand exactly `pitch` apart. Tests that want
// a random pitch set it themselves.
RouteManager::RouteObject Candidate(float rate, float pitch, std::vector<RouteManager::LotteryGroup> groups) {
    RouteManager::RouteObject c;
    c.rate = rate;
    c.pitchShort = pitch;
    c.lotteryGroups = std::move(groups);
    return c;
}
// `next` is where the track's first group goes, and `gap` switches on the wider pitch near the
// start of the course.
RouteManager::RouteParameter Track(std::vector<RouteManager::RouteObject> candidates, float next = 0.0f,
                                   bool gap = false) {
    return {gap, std::move(candidates), next};
}

// A play's course: the ship's advancing carrier, the course parent and the layout, with every
// slot a plain template named after it.
class Course : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Reset();
        course = &world.Scene().CreateObject("course");
        player = &world.Scene().CreateObject("playerAdvance", &course->GetTransform());
        // Starts behind zero, where nothing is laid out yet, so a test decides when the first
        // filling happens.
        player->GetTransform().SetLocalPosition({0, 0, -1});
        route = &world.Scene().CreateObject("routeManager").AddComponent<RouteManager>();
        route->buildParent = course;
        route->player = player;
        for (int i = 0; i < RouteManager::PrefabCount; ++i) {
            const auto name = std::string(RouteManager::PrefabName(static_cast<PrefabNo>(i)));
            // Each template is named after its slot, so a placed object's name shows which slot it
            // came from.
            route->buildTemplates[static_cast<std::size_t>(i)] = engine::Template(name, [](SceneObject&) {});
        }
    }
    void TearDown() override { GameData::Reset(); }

    // One frame with the ship at distance `z`.
    void At(float z) {
        // Sets the distance outright instead of adding to it, so a test can jump ahead or stay on
        // the spot for several frames.
        player->GetTransform().SetLocalPosition({0, 0, z});
        world.Step();
    }
    // The objects placed so far, in creation order.
    std::vector<SceneObject*> Placed() const {
        std::vector<SceneObject*> out;
        // The carrier is a child of the course as well and has to be left out of the count.
        for (engine::Transform* child : course->GetTransform().Children())
            if (&child->Owner() != player && child->Owner().IsAlive()) out.push_back(&child->Owner());
        return out;
    }
    // Names have the form slot, hyphen, count: "ROCK1-7" splits into slot "ROCK1" and group count
    // 7.
    static std::string SlotOf(const SceneObject& o) { return o.Name().substr(0, o.Name().find('-')); }
    static int CountOf(const SceneObject& o) { return std::stoi(o.Name().substr(o.Name().find('-') + 1)); }

    TestWorld world;
    SceneObject* course = nullptr;
    SceneObject* player = nullptr;
    RouteManager* route = nullptr;
};

TEST_F(Course, NothingIsLaidOutBeforeTheShipReachesZeroThenFortyUnitsAtOnce) {
    route->routeParameters = {Track({Candidate(1, 2, {Group({Piece(PrefabNo::ROCK1, -1, 1)})})})};
    At(-1.0f);
    // Just short of zero still lays nothing out, so the start is a sharp limit at 0.
    At(-0.01f);
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(route->BuildCount, 0);

    At(0.0f);
    auto placed = Placed();
    ASSERT_EQ(placed.size(), 20u) << "groups at 0, 2, …, 38";
    EXPECT_FLOAT_EQ(placed.back()->GetTransform().LocalPosition().z, 38.0f);
    // A filling goes on while the next position is less than 40 ahead of the ship. With pitch 2
    // the last group stands at 38 and 40 itself waits.
    EXPECT_FLOAT_EQ(route->routeParameters[0].nextCreatePos, 40.0f);

    At(0.9f);  // less than a unit further: no filling
    EXPECT_EQ(Placed().size(), 20u);
    // Distance is measured from the last filling at 0, not from the frame at 0.9. One full unit
    // has passed, the limit moves to 41, and the group waiting at 40 is placed.
    At(1.0f);
    ASSERT_EQ(Placed().size(), 21u);
    EXPECT_FLOAT_EQ(Placed().back()->GetTransform().LocalPosition().z, 40.0f);
    EXPECT_FLOAT_EQ(route->playerLastPos, 1.0f);
}

TEST_F(Course, ASinglePieceStandsExactlyAtTheTrackPositionAndLaterPiecesWithinTheBlur) {
    // The first track puts groups at 0, 10, 20 and 30, the second at 5, 15, 25 and 35, which makes
    // the eight groups expected below.
    route->routeParameters = {
        Track({Candidate(1, 10, {Group({Piece(PrefabNo::ROCK1, -1, 1)})})}, 0.0f),
        Track({Candidate(1, 10,
                         {Group({Piece(PrefabNo::ROCK2, 0, 0), Piece(PrefabNo::ROCK3, 0, 0),
                                 Piece(PrefabNo::BARREL, 0, 0)})})},
              5.0f)};
    At(0.0f);
    std::map<int, std::vector<SceneObject*>> groups;
    // Pieces of one group share its count, so the count sorts them back into groups. Creation
    // order is kept, which leaves each group's first piece at the front.
    for (SceneObject* o : Placed()) groups[CountOf(*o)].push_back(o);
    ASSERT_EQ(groups.size(), 8u);
    for (auto& [count, pieces] : groups) {
        SCOPED_TRACE(count);
        const float z0 = pieces.front()->GetTransform().LocalPosition().z;
        // The remainder by the pitch of 10 tells the tracks apart: 0 for the single rock's track,
        // 5 for the one that began at 5.
        EXPECT_EQ(std::fmod(z0, 10.0f), SlotOf(*pieces.front()) == "ROCK1" ? 0.0f : 5.0f)
            << "the first piece of every group stands on the track's position";
        // Pieces after the first may be shifted along the course, by 3 units at most either way.
        for (std::size_t i = 1; i < pieces.size(); ++i)
            EXPECT_LE(std::abs(pieces[i]->GetTransform().LocalPosition().z - z0), 3.0f);
    }
}

TEST_F(Course, PiecesStandInsideTheirLaneRange) {
    // Equal left and right ends pin a piece to one x, so two of the pieces test the scale exactly
    // and the third tests a range.
    route->routeParameters = {
        Track({Candidate(1, 1,
                         {Group({Piece(PrefabNo::ROCK1, 1, 1), Piece(PrefabNo::ROCK2, -1, -1),
                                 Piece(PrefabNo::ROCK3, -0.5f, 0.5f)})})})};
    At(0.0f);
    ASSERT_FALSE(Placed().empty());
    for (SceneObject* o : Placed()) {
        const float x = o->GetTransform().LocalPosition().x;
        const std::string slot = SlotOf(*o);
        if (slot == "ROCK1") {
            EXPECT_FLOAT_EQ(x, 1.2f);
        } else if (slot == "ROCK2") {
            EXPECT_FLOAT_EQ(x, -1.2f);
        } else {
            // The range of -0.5 to 0.5 lane units becomes -0.6 to 0.6 at 1.2 per unit.
            EXPECT_LE(std::abs(x), 0.6f);
        }
        EXPECT_EQ(o->GetTransform().LocalPosition().y, 0.0f);
    }
}

struct GapCase {
    float distance;
    bool isBuildGap;
    // How far the track's next position should move after one group whose plain pitch is 10.
    float advance;
};
class CourseGap : public Course, public ::testing::WithParamInterface<GapCase> {};

// The ship's first filling happens at the case's distance, with the track's next group due
// just inside the 40 units ahead, so exactly one group of pitch 10 is placed.
TEST_P(CourseGap, PitchWidensNearTheStartOfTheCourse) {
    const GapCase& c = GetParam();
    // 39.5 ahead is just under the limit of 40, and even the plain pitch of 10 takes the following
    // position beyond it.
    const float next = c.distance + 39.5f;
    route->routeParameters = {
        Track({Candidate(1, 10, {Group({Piece(PrefabNo::ROCK1, 0, 0)})})}, next, c.isBuildGap)};
    // The ship jumps straight to the distance, so no earlier filling has moved the track.
    At(c.distance);
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_FLOAT_EQ(route->routeParameters[0].nextCreatePos - next, c.advance);
}

// With the flag set, the pitch is 1.5 times as long at 0, 1.25 times at 50 and plain from 100 on.
// It goes by the ship's distance: in the first case the group stands at 39.5 and still gets the
// full 15.
INSTANTIATE_TEST_SUITE_P(Field, CourseGap,
                         ::testing::Values(GapCase{0, true, 15.0f}, GapCase{50, true, 12.5f},
                                           GapCase{100, true, 10.0f}, GapCase{400, true, 10.0f},
                                           GapCase{0, false, 10.0f}));

TEST_F(Course, PitchIsDrawnBetweenShortAndLong) {
    auto candidate = Candidate(1, 2, {Group({Piece(PrefabNo::ROCK1, 0, 0)})});
    candidate.pitchLong = 4;
    route->routeParameters = {Track({candidate})};
    At(0.0f);
    auto placed = Placed();
    // With gaps of 4 at most, filling 40 units takes at least ten groups.
    ASSERT_GE(placed.size(), 10u);
    std::set<float> gaps;
    for (std::size_t i = 1; i < placed.size(); ++i) {
        const float gap =
            placed[i]->GetTransform().LocalPosition().z - placed[i - 1]->GetTransform().LocalPosition().z;
        // The small margin covers rounding, since each gap is the difference of two float
        // positions.
        EXPECT_GE(gap, 2.0f - 1e-4f);
        EXPECT_LE(gap, 4.0f + 1e-4f);
        gaps.insert(gap);
    }
    // More than three different gaps rules out a fixed pitch, and also a draw among the whole
    // numbers 2, 3 and 4.
    EXPECT_GT(gaps.size(), 3u);
}

// Fills one unit at a time from `from` to `to` with one group per filling and returns, per
// distance, the slots placed there.
class CourseLottery : public Course {
protected:
    std::map<int, std::set<std::string>> Run(int from, int to) {
        std::map<int, std::set<std::string>> out;
        // Index of the first object not yet reported. This works because nothing is destroyed here
        // and the list keeps creation order, so new objects stand at the end.
        std::size_t seen = 0;
        for (int z = from; z <= to; ++z) {
            At(static_cast<float>(z));
            auto placed = Placed();
            // A distance at which nothing was placed gets no entry in the map, so callers that
            // loop over the result do not see it.
            for (std::size_t i = seen; i < placed.size(); ++i) out[z].insert(SlotOf(*placed[i]));
            seen = placed.size();
        }
        return out;
    }
};

TEST_F(CourseLottery, ADrawnCandidateSitsOutItsLotteryDistance) {
    // Weighs 1000 against the rock's 1, so it wins about 1000 draws in 1001 when both are
    // eligible.
    auto treasure = Candidate(1000, 1, {Group({Piece(PrefabNo::TREASURE, 0, 0)})});
    treasure.lotteryDistance = 30;
    auto rock = Candidate(1, 1, {Group({Piece(PrefabNo::ROCK1, 0, 0)})});
    // At 200 the limit is 240, so the group at 239.5 is due. With pitch 1 exactly one more comes
    // due for each unit the ship moves.
    route->routeParameters = {Track({treasure, rock}, 239.5f)};
    const auto byDistance = Run(200, 240);
    for (const auto& [z, slots] : byDistance) {
        SCOPED_TRACE(z);
        ASSERT_EQ(slots.size(), 1u);
        const bool treasureDue = z == 200 || z == 230;  // its weight makes it all but certain when eligible
        EXPECT_EQ(slots.count("TREASURE"), treasureDue ? 1u : 0u);
    }
    // The wait counts from the ship's distance at the draw, not from where the group stands: drawn
    // at 200 it returns at 230, and drawn at 230 it may return at 260.
    EXPECT_FLOAT_EQ(route->routeParameters[0].routeObject[0].firstLotteryPos, 260.0f);
}

TEST_F(CourseLottery, ACandidateWaitsForItsTriggerDistance) {
    auto late = Candidate(1000, 1, {Group({Piece(PrefabNo::BARREL, 0, 0)})});
    late.triggerDistance = 500;
    auto rock = Candidate(1, 1, {Group({Piece(PrefabNo::ROCK1, 0, 0)})});
    // At distance 0 the position 40 is not yet under the limit, so nothing is placed. From 1 on,
    // one group comes per unit.
    route->routeParameters = {Track({late, rock}, 40.0f)};
    const auto byDistance = Run(0, 502);
    for (const auto& [z, slots] : byDistance) {
        if (z < 500) {
            // Stops at the first early barrel instead of reporting hundreds of distances.
            ASSERT_EQ(slots.count("BARREL"), 0u) << z;
        }
    }
    // at() throws if no group was placed at 500, so a missing filling fails the test too.
    EXPECT_EQ(byDistance.at(500).count("BARREL"), 1u);
}

TEST_F(Course, GroupsAreCountedAcrossTracksAndEveryPieceCarriesItsGroupsCount) {
    route->routeParameters = {
        Track({Candidate(1, 4,
                         {Group({Piece(PrefabNo::ROCK1, -1, -1), Piece(PrefabNo::ROCK2, 0, 0),
                                 Piece(PrefabNo::ROCK3, 1, 1)})})}),
        Track({Candidate(1, 5, {Group({Piece(PrefabNo::BARREL, -1, 1), Piece(PrefabNo::CANNON, -1, 1)})})},
              2.0f)};
    At(0.0f);
    // The limit is now 41.5. The first track's next position is 40 and gets a group; the second
    // track's is 42 and does not.
    At(1.5f);
    const auto placed = Placed();
    // 10 + 8 groups at the first filling, 0 + 1 at the second.
    ASSERT_EQ(route->BuildCount, 19);
    // The order to expect: one track is filled completely before the next one starts, so the two
    // kinds of group are not mixed by distance.
    std::vector<std::string> expectedSlots;
    for (int i = 0; i < 10; ++i) expectedSlots.insert(expectedSlots.end(), {"ROCK1", "ROCK2", "ROCK3"});
    for (int i = 0; i < 8; ++i) expectedSlots.insert(expectedSlots.end(), {"BARREL", "CANNON"});
    expectedSlots.insert(expectedSlots.end(), {"ROCK1", "ROCK2", "ROCK3"});
    ASSERT_EQ(placed.size(), expectedSlots.size());
    int expectedCount = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(placed[i]->Name());
        EXPECT_EQ(SlotOf(*placed[i]), expectedSlots[i]);
        const bool firstOfGroup = expectedSlots[i] == "ROCK1" || expectedSlots[i] == "BARREL";
        // The count goes up at a group's first piece and holds for the others. The tenth rock
        // group ends at index 29, so the barrel at index 30 carries 11.
        if (firstOfGroup) ++expectedCount;
        EXPECT_EQ(CountOf(*placed[i]), expectedCount);
    }
}

TEST_F(Course, AGroupWithoutPiecesStillAdvancesItsTrack) {
    route->routeParameters = {Track({Candidate(1, 8, {Group({})})})};
    At(0.0f);
    EXPECT_TRUE(Placed().empty());
    // Groups at 0, 8, 16, 24 and 32 are counted although they leave no objects. If an empty group
    // did not advance the track, the filling could not end.
    EXPECT_EQ(route->BuildCount, 5);
    EXPECT_FLOAT_EQ(route->routeParameters[0].nextCreatePos, 40.0f);
}

TEST_F(Course, ATrackWithNothingEligibleStopsUntilACandidateIsAndSaysSoOnce) {
    auto late = Candidate(1, 5, {Group({Piece(PrefabNo::ROCK2, 0, 0)})});
    // The track's only candidate is not eligible until distance 3, so the first three fillings
    // have nothing to draw for it.
    late.triggerDistance = 3;
    route->routeParameters = {Track({late}, 10.0f),
                              Track({Candidate(1, 5, {Group({Piece(PrefabNo::ROCK1, 0, 0)})})})};
    LogCapture catcher;
    At(0.0f);
    At(1.0f);
    At(2.0f);
    // Three fillings met the stalled track, yet it is reported once and not at each of them.
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_NE(catcher.messages[0].find("track 0"), std::string::npos) << catcher.messages[0];
    EXPECT_FLOAT_EQ(route->routeParameters[0].nextCreatePos, 10.0f) << "the stalled track keeps its position";
    // Its eight groups at 0 to 35 came at distance 0. At 1 the limit of 41 let in the one at 40,
    // and at 2 the position 45 was still too far.
    EXPECT_FLOAT_EQ(route->routeParameters[1].nextCreatePos, 45.0f) << "the other track goes on";

    At(3.0f);
    // The track makes up for its wait in one filling: with the limit at 43 it places seven groups,
    // from 10 to 40.
    EXPECT_FLOAT_EQ(route->routeParameters[0].nextCreatePos, 45.0f);
    EXPECT_EQ(catcher.messages.size(), 1u);
}

TEST(CourseSeed, EveryPlayWithTheSameSeedLaysOutTheSameCourse) {
    auto layout = [](int seed) {
        // Set before the world and its route manager are made, so that the whole layout is drawn
        // from this seed.
        GameData::RandomSeed = seed;
        TestWorld play;
        auto& parent = play.Scene().CreateObject("course");
        auto& ship = play.Scene().CreateObject("ship", &parent.GetTransform());
        auto& r = play.Scene().CreateObject("route").AddComponent<RouteManager>();
        r.buildParent = &parent;
        r.player = &ship;
        // Fills just the two slots the track below uses; BuildTemplate gives access to a slot by
        // its number.
        r.BuildTemplate(PrefabNo::ROCK1) = engine::Template("ROCK1", [](SceneObject&) {});
        r.BuildTemplate(PrefabNo::ROCK2) = engine::Template("ROCK2", [](SceneObject&) {});
        auto pair = Candidate(1, 3, {Group({Piece(PrefabNo::ROCK1, -1, 1), Piece(PrefabNo::ROCK2, -1, 1)})});
        pair.pitchLong = 7;
        r.routeParameters = {Track({pair, Candidate(2, 2, {Group({Piece(PrefabNo::ROCK2, -1, 1)})})})};
        std::vector<std::string> out;
        for (int z = 0; z < 30; ++z) {
            ship.GetTransform().SetLocalPosition({0, 0, static_cast<float>(z)});
            play.Step();
        }
        // The ship is among these children too. It ends at the same place in each run, so its
        // entry does not affect the comparison.
        for (engine::Transform* child : parent.GetTransform().Children()) {
            const glm::vec3 p = child->LocalPosition();
            out.push_back(child->Owner().Name() + "@" + std::to_string(p.x) + "," + std::to_string(p.z));
        }
        return out;
    };
    // Kept from before the other calls, so the repeat with seed 1 also shows that nothing carries
    // over from an earlier play.
    const auto first = layout(1);
    EXPECT_EQ(layout(1), first);
    EXPECT_NE(layout(2), first);
    // The seed is static and this test has no fixture to reset it.
    GameData::Reset();
}

TEST_F(Course, RandomRollTurnsARocksRollObjectAndOtherObjectsThemselves) {
    world.Scene().CreateObject("sound").AddComponent<tovira::SoundManager>();
    route->BuildTemplate(PrefabNo::ROCK1) = engine::Template("ROCK1", [](SceneObject& root) {
        auto& roll = root.GetScene().CreateObject("roll", &root.GetTransform());
        // The roll object is a child of the rock. The layout has to go through the controller to
        // find it, while a barrel has no such part and is turned itself.
        root.AddComponent<tovira::RockController>().rollObject = &roll;
    });
    // Pitch 4 gives ten groups in the first 40 units, so ten rocks and ten barrels.
    auto rolled = Candidate(1, 4, {Group({Piece(PrefabNo::ROCK1, 0, 0), Piece(PrefabNo::BARREL, 0, 0)})});
    rolled.randomRollY = true;
    route->routeParameters = {Track({rolled})};
    At(0.0f);
    // The turn about the vertical axis, from where the object's forward now points.
    auto yaw = [](const engine::Transform& t) {
        const glm::quat q = t.LocalRotation();
        // Turning the up vector and finding it unchanged shows that there is no tilt, without
        // which the angle below would not describe the whole turn.
        EXPECT_NEAR((q * glm::vec3(0, 1, 0)).y, 1.0f, 1e-4f) << "turned about the vertical axis only";
        const glm::vec3 f = q * glm::vec3(0, 0, 1);
        // atan2 of x over z gives 0 for an object that still faces along +z, the direction of the
        // course.
        return glm::degrees(std::atan2(f.x, f.z));
    };
    int turnedRolls = 0;
    int turnedBarrels = 0;
    for (SceneObject* o : Placed()) {
        const float own = yaw(o->GetTransform());
        if (SlotOf(*o) == "ROCK1") {
            EXPECT_NEAR(own, 0.0f, 1e-3f) << "the rock's body stays, its roll object turns";
            const float roll = yaw(*o->GetTransform().Find("roll"));
            EXPECT_GE(roll, -1e-3f);
            EXPECT_LE(roll, 180.0f + 1e-3f);
            // Adds 1 for a turn that can be seen. The range checks alone would also pass if
            // nothing had turned.
            turnedRolls += roll > 0.01f;
        } else {
            EXPECT_GE(own, -1e-3f);
            EXPECT_LE(own, 180.0f + 1e-3f);
            turnedBarrels += own > 0.01f;
        }
    }
    // Not all ten are required, since a drawn angle may happen to fall next to 0.
    EXPECT_GE(turnedRolls, 8);
    EXPECT_GE(turnedBarrels, 8);
}

// --- tables ----------------------------------------------------------------------------------

constexpr const char* GoodTrack =
    R"({"name": "rocks", "isBuildGap": true, "nextCreatePos": 10, "routeObject": [
    {"name": "single", "rate": 5, "randomRollY": true, "pitchShort": 4, "pitchLong": 8,
     "lotteryGroups": [{"name": "any lane", "routePieces": [{"templateNo": "ROCK1", "xposLeft": -1, "xposRight": 1}]}]},
    {"name": "treasure", "rate": 1, "triggerDistance": 100, "lotteryDistance": 50, "firstLotteryPos": 20,
     "pitchShort": 6,
     "lotteryGroups": [{"routePieces": [{"templateNo": "TREASURE", "xposLeft": 0, "xposRight": 0}]}]}]})";

TEST(CourseTable, ReadsTracksIntoTheRecords) {
    // The second argument is the name that starts the error messages; ParseTable gets the text
    // itself and opens no file here.
    auto table = RouteManager::ParseTable(std::string(R"({"tracks": [)") + GoodTrack + "]}", "course.json");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 1u);
    const auto& track = (*table)[0];
    EXPECT_TRUE(track.isBuildGap);
    EXPECT_FLOAT_EQ(track.nextCreatePos, 10.0f);
    ASSERT_EQ(track.routeObject.size(), 2u);
    const auto& single = track.routeObject[0];
    EXPECT_EQ(single.name, "single");
    EXPECT_TRUE(single.randomRollY);
    EXPECT_FLOAT_EQ(single.pitchLong, 8.0f);
    EXPECT_FLOAT_EQ(single.triggerDistance, 0.0f) << "left out, a distance is 0";
    // at() throws on a missing group or piece, where plain indexing would read out of bounds.
    EXPECT_EQ(single.lotteryGroups.at(0).routePieces.at(0).templateNo, PrefabNo::ROCK1);
    const auto& treasure = track.routeObject[1];
    EXPECT_FLOAT_EQ(treasure.triggerDistance, 100.0f);
    EXPECT_FLOAT_EQ(treasure.lotteryDistance, 50.0f);
    EXPECT_FLOAT_EQ(treasure.firstLotteryPos, 20.0f);
    // The flag was left out for this candidate and set for the one before, so values must not
    // carry over between records.
    EXPECT_FALSE(treasure.randomRollY);
    EXPECT_EQ(treasure.lotteryGroups.at(0).routePieces.at(0).templateNo, PrefabNo::TREASURE);
}

TEST(CourseTable, RefusesABadTableWithOneErrorNamingTheFileTrackAndCandidate) {
    struct Case {
        std::string tracks;
        std::string expected;
    };
    // A valid candidate that can be drawn at any distance. Put beside a faulty one, it leaves that
    // fault as the only reason to refuse the track.
    const std::string filler =
        R"({"name": "filler", "rate": 1, "pitchShort": 5, "lotteryGroups": [{"routePieces": []}]})";
    // Groups of `pieces` rocks, `groups` of them in one candidate: a crowd the dispatch would crawl on.
    auto crowded = [](int groups, int pieces) {
        std::string rocks, list;
        for (int i = 0; i < pieces; ++i)
            rocks += std::string(i ? "," : "") + R"({"templateNo": "ROCK1", "xposLeft": 0, "xposRight": 0})";
        for (int g = 0; g < groups; ++g)
            list += std::string(g ? "," : "") + R"({"name": "crowd", "routePieces": [)" + rocks + "]}";
        return R"({"tracks": [{"name": "rocks", "routeObject": [{"name": "many", "rate": 1, "pitchShort": 5,
             "lotteryGroups": [)" +
               list + "]}]}]}";
    };
    // Each text is the start of the expected message. Faults in keys and types are located by a
    // path such as /tracks/0/routeObject/0, while faults in what a track would do name the track
    // and candidate. The minimum pitch matters for time: 1e-6 would mean 40 million groups in the
    // first 40 units. A lone candidate with a trigger or lottery distance is refused because the
    // track could be left with nothing to draw.
    const Case cases[] = {
        {crowded(1, 10'000),
         "course.json: track 0 \"rocks\", candidate \"many\", group \"crowd\": 10000 pieces; a group holds "
         "at "
         "most 16"},
        {crowded(100, 16),
         "course.json: track 0 \"rocks\": 1600 pieces in all its groups; a track holds at most 1000"},
        {R"({"tracks": [)", "course.json: parse error"},
        {R"({"lanes": []})", "course.json: unknown key \"lanes\"; the keys here are tracks"},
        {R"({"tracks": [{"name": "rocks", "routeObject": [{"rate": 1, "pitchShort": 5, "loadSecondsX": 2,
             "lotteryGroups": []}]}]})",
         "course.json: /tracks/0/routeObject/0: unknown key \"loadSecondsX\""},
        {R"({"tracks": [], "tracks": [{"routeObject": []}]})",
         "course.json: /: key \"tracks\" is written twice"},
        {R"({"tracks": [{"routeObject": [{"rate": 1, "rate": 2}]}]})",
         "course.json: /tracks/0/routeObject/0: key \"rate\" is written twice"},
        {R"({"tracks": [{"routeObject": [{"rate": 1, "pitchShort": 5, "lotteryGroups": [{"routePieces": [
             {"templateNo": "ROCK9", "xposLeft": 0, "xposRight": 0}]}]}]}]})",
         "course.json: /tracks/0/routeObject/0/lotteryGroups/0/routePieces/0/templateNo: unknown template "
         "slot \"ROCK9\""},
        {R"({"tracks": [{"routeObject": [{"rate": "often", "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: /tracks/0/routeObject/0/rate: type must be number"},
        {R"({"tracks": [)" + std::string(GoodTrack) + R"(, {"name": "walls", "routeObject": [)" + filler +
             R"(, {"name": "gap wall", "rate": 2, "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: track 1 \"walls\", candidate 1 \"gap wall\": can be drawn"},
        {R"({"tracks": [{"name": "rocks", "routeObject": [)" + filler +
             R"(, {"name": "odd", "rate": -1, "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: track 0 \"rocks\", candidate 1 \"odd\": rate"},
        {R"({"tracks": [{"name": "rocks", "routeObject": [{"name": "still", "rate": 1, "pitchShort": 0,
             "lotteryGroups": [{"routePieces": []}]}]}]})",
         "course.json: track 0 \"rocks\", candidate 0 \"still\": pitchShort must be 1 to 1000"},
        // Values that cannot make a playable course: no track, and numbers that are not finite
        // as a float or are past any sane course.
        {R"({"tracks": []})", "course.json: has no tracks"},
        {R"({"tracks": null})", "course.json: /tracks: type must be array"},
        {R"({"tracks": [{"routeObject": [{"rate": 1e300, "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: /tracks/0/routeObject/0/rate: 1e+300 is out of range; use 0 to 1e+06"},
        {R"({"tracks": [{"routeObject": [{"rate": 3.4e38, "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: /tracks/0/routeObject/0/rate: 3.4e+38 is out of range"},
        {R"({"tracks": [{"nextCreatePos": -1e30, "routeObject": [)" + filler + "]}]}",
         "course.json: /tracks/0/nextCreatePos: -1e+30 is out of range"},
        {R"({"tracks": [{"name": "creep", "routeObject": [{"name": "tiny", "rate": 1, "pitchShort": 1e-6,
             "lotteryGroups": [{"routePieces": []}]}]}]})",
         "course.json: track 0 \"creep\", candidate 0 \"tiny\": pitchShort must be 1 to 1000"},
        {R"({"tracks": [{"routeObject": [{"rate": 1, "pitchShort": 5, "lotteryGroups": [{"routePieces": [
             {"templateNo": "ROCK1", "xposLeft": 0, "xposRight": 1e300}]}]}]}]})",
         "course.json: /tracks/0/routeObject/0/lotteryGroups/0/routePieces/0/xposRight: 1e+300 is out of "
         "range"},
        {R"({"tracks": [{"routeObject": [{"rate": true, "pitchShort": 5, "lotteryGroups": []}]}]})",
         "course.json: /tracks/0/routeObject/0/rate: type must be number"},
        {R"({"tracks": [{"name": "late", "routeObject": [{"name": "later", "rate": 1, "pitchShort": 5,
             "triggerDistance": 50, "lotteryGroups": [{"routePieces": []}]}]}]})",
         "course.json: track 0 \"late\": can run out of eligible candidates: candidate 0 \"later\""},
        {R"({"tracks": [{"name": "spaced", "routeObject": [{"name": "spaced rock", "rate": 1, "pitchShort": 5,
             "lotteryDistance": 10, "lotteryGroups": [{"routePieces": []}]}]}]})",
         "course.json: track 0 \"spaced\": can run out of eligible candidates: candidate 0 \"spaced rock\""},
        {R"({"tracks": [{"name": "empty", "routeObject": []}]})",
         "course.json: track 0 \"empty\": has no candidates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        // A new capture per case, so the count of one message is not mixed up with earlier cases.
        LogCapture catcher;
        EXPECT_FALSE(RouteManager::ParseTable(c.tracks, "course.json"));
        ASSERT_EQ(catcher.messages.size(), 1u);
        // rfind with position 0 compares the beginning only, so the message may go on after the
        // expected text.
        EXPECT_EQ(catcher.messages[0].rfind(c.expected, 0), 0u) << catcher.messages[0];
    }
}

TEST(CourseTable, RefusesEnemyAndBossRowsThatBreakTheirLimits) {
    struct Case {
        std::string row;
        std::string expected;
    };
    // The faulty row is candidate 1 because the filler comes first in the text built below.
    const std::string where = "course.json: track 0 \"ships\", candidate 1 \"row\": group 0 \"g\" ";
    // The limits by slot: ENEMY2 may not be combined with a random roll. ENEMY4 must stand in the
    // middle, one to a group, and needs a longer wait between draws than 10. Its other cases use
    // 500, so that the wait is not what gets them refused.
    const Case cases[] = {
        {R"("randomRollY": true, "lotteryDistance": 0, "pieces": [{"templateNo": "ENEMY2", "xposLeft": 1, "xposRight": 1}])",
         where + "places ENEMY2 with randomRollY"},
        {R"("lotteryDistance": 500, "pieces": [{"templateNo": "ENEMY4", "xposLeft": -1, "xposRight": 1}])",
         where + "places ENEMY4 off the middle"},
        {R"("lotteryDistance": 500, "pieces": [{"templateNo": "ENEMY4", "xposLeft": 0, "xposRight": 0},
             {"templateNo": "ENEMY4", "xposLeft": 0, "xposRight": 0}])",
         where + "places 2 ENEMY4"},
        {R"("lotteryDistance": 10, "pieces": [{"templateNo": "ENEMY4", "xposLeft": 0, "xposRight": 0}])",
         where + "places ENEMY4 but lotteryDistance 10"},
        {R"("lotteryDistance": 0, "pieces": [{"templateNo": "ENEMY5", "xposLeft": 0, "xposRight": 0}])",
         "course.json: /tracks/0/routeObject/1/lotteryGroups/0/routePieces/0/templateNo: unknown template "
         "slot "
         "\"ENEMY5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::string row = c.row;
        // The rows write "pieces" for short. Its 8 characters, quotes included, are replaced by
        // the opening of a group named "g", and the next line closes that group and the list.
        row.replace(row.find("\"pieces\""), 8, R"("lotteryGroups": [{"name": "g", "routePieces")");
        row += "}]";
        // The filler keeps the track from running out of candidates while the row waits between
        // draws, which would be an error of its own.
        const std::string text = R"({"tracks": [{"name": "ships", "routeObject": [
            {"name": "filler", "rate": 1, "pitchShort": 5, "lotteryGroups": [{"routePieces": []}]},
            {"name": "row", "rate": 1, "pitchShort": 5, )" +
                                 row + R"(}]}]})";
        LogCapture catcher;
        EXPECT_FALSE(RouteManager::ParseTable(text, "course.json"));
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].rfind(c.expected, 0), 0u) << catcher.messages[0];
    }
}

TEST(CourseTable, ARowWhoseSlotHasNoTemplateIsNamed) {
    const auto boss = Candidate(1, 5, {Group({Piece(PrefabNo::ENEMY4, 0, 0)})});
    // Places the same ENEMY4 but has rate 0. The fault below names candidate 2 and not 1, so rows
    // that cannot be drawn are passed over.
    auto off = boss;
    off.rate = 0;
    // All slots start without a template.
    std::array<engine::Template, RouteManager::PrefabCount> templates;
    const std::vector<RouteManager::RouteParameter> tracks = {
        Track({Candidate(1, 5, {Group({})}), off, boss})};
    const auto fault = RouteManager::CheckTemplates(tracks, templates);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->rfind("track 0, candidate 2 \"\": places ENEMY4, which has no template", 0), 0u)
        << *fault;
    templates[static_cast<std::size_t>(PrefabNo::ENEMY4)] = engine::Template("ENEMY4", [](SceneObject&) {});
    // One template is enough although the other slots are still empty: only slots that a drawable
    // row places have to be filled.
    EXPECT_FALSE(RouteManager::CheckTemplates(tracks, templates));
}

// A start further along: rows that wait between draws count as drawn while what they placed
// would lie behind the start, and the bosses among them are the stages already played.
TEST(CourseStart, AStartFurtherAlongSkipsWhatLiesBehindAndCountsItsBosses) {
    // `at` is the trigger distance and `every` the wait after a draw; 1000000 makes a boss that
    // comes once within these distances.
    auto boss = [](float at, float every) {
        auto c = Candidate(1000, 2, {Group({Piece(PrefabNo::ENEMY4, 0, 0)})});
        c.triggerDistance = at;
        c.lotteryDistance = every;
        return c;
    };
    struct Case {
        float start;
        int passed;
        float nextFirstBoss;  // the first boss's firstLotteryPos afterwards
    };
    // A boss drawn at 210 stands at 250: a start at 230 still has it ahead, a start at 250 counts
    // it, and its next draw moves to 210 + 1000000. The one from 600 stands at 640. The repeating
    // one stands at 1040, 1440 and 1840, so 1300 has passed three bosses and 1800 four.
    for (const Case c : {Case{0, 0, 0}, Case{200, 0, 0}, Case{230, 0, 0}, Case{250, 1, 1000210},
                         Case{700, 2, 1000210}, Case{1300, 3, 1000210}, Case{1800, 4, 1000210}}) {
        SCOPED_TRACE(c.start);
        TestWorld world;
        auto& route = world.Scene().CreateObject("route").AddComponent<RouteManager>();
        // Bosses at 210 and 600, then every 400 from 1000; each stands 40 beyond its draw.
        route.routeParameters = {Track(
            {Candidate(1, 2, {Group({})}), boss(210, 1000000), boss(600, 1000000), boss(1000, 400)}, 40.0f)};
        EXPECT_EQ(route.StartFrom(c.start), c.passed);
        // The whole track moves along by the start, so its first group keeps its distance of 40
        // from the ship.
        EXPECT_FLOAT_EQ(route.routeParameters[0].nextCreatePos, 40.0f + c.start);
        EXPECT_FLOAT_EQ(route.routeParameters[0].routeObject[1].firstLotteryPos, c.nextFirstBoss);
    }
}

// Tracks made in code do not pass the loader: the filling itself must end whatever they say.
TEST_F(Course, RatesWhoseSumIsNotFiniteStillDrawAndEnd) {
    // Fits a float on its own, but twice this is infinity, so the sum of the two rates is no
    // usable range for a draw.
    const float huge = 3.4e38f;
    route->routeParameters = {Track({Candidate(huge, 5.0f, {Group({Piece(PrefabNo::ROCK1, 0, 0)})}),
                                     Candidate(huge, 5.0f, {Group({Piece(PrefabNo::ROCK2, 0, 0)})})})};
    At(0.0f);
    // Reaching this line already shows that the filling ended; the check adds that a draw still
    // picks something.
    EXPECT_FALSE(Placed().empty());
}

TEST_F(Course, ATrackFarBehindIsFilledAtMostAFrameLimitAtATimeAndCatchesUp) {
    // From -1000 to the limit at 40 with pitch 1 makes 1040 groups, too many for one frame.
    route->routeParameters = {
        Track({Candidate(1.0f, 1.0f, {Group({Piece(PrefabNo::ROCK1, 0, 0)})})}, -1000.0f)};
    At(0.0f);
    EXPECT_EQ(Placed().size(), static_cast<std::size_t>(RouteManager::MaxGroupsPerFilling));
    // The ship stands still, so an unfinished filling must carry on without the usual unit of
    // travel. 41 fillings have to cover the 1040 groups, which takes a limit of at least 26 per
    // filling.
    for (int frame = 0; frame < 40; ++frame) At(0.0f);
    EXPECT_GE(route->routeParameters[0].nextCreatePos, 40.0f)
        << "the ship did not move, yet the track caught up";
    const auto placed = Placed().size();
    // Having caught up, the track goes back to waiting for the ship to move a full unit.
    At(0.0f);
    EXPECT_EQ(Placed().size(), placed) << "once filled, nothing more until the ship moves on";
}

TEST(CourseTable, ACandidateThatIsNeverDrawnNeedsNoGroup) {
    // With a rate above 0, both the pitch of 0 and the empty group list would be refused. Rate 0
    // takes the row out of the draw, so neither is held against it. The filler gives the track
    // something to draw.
    const std::string text = R"({"tracks": [{"routeObject": [
        {"name": "off", "rate": 0, "pitchShort": 0, "lotteryGroups": []},
        {"name": "filler", "rate": 1, "pitchShort": 5, "lotteryGroups": [{"routePieces": []}]}]}]})";
    LogCapture catcher;
    EXPECT_TRUE(RouteManager::ParseTable(text, "course.json"));
    // Accepted without any message, so a switched-off row does not clutter the log.
    EXPECT_TRUE(catcher.messages.empty());
}

}  // namespace
