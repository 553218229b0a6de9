/*
 * Checks which volumes the PhysicsWorld reports as touching, when and to whom, and what a ray
 * meets first. The fixture's helpers pair a TriggerVolume with a Recorder, and all recorders write
 * to one shared journal, so a test can read off both the contacts and their order. A contact is
 * delivered to one side and then to the other, and a handler may switch a volume off in between,
 * which the silencing tests rely on. The last test holds the world's contacts against a
 * brute-force check of all pairs.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/TriggerVolume.h"
#include "tests/support/TestWorld.h"

using engine::PhysicsBody;
using engine::PhysicsWorld;
using engine::SceneObject;
using engine::TriggerVolume;
using tovira::testing::TestWorld;

namespace {

constexpr double Step = 0.02;  // one frame, one fixed step

// Writes "<target><-<other>" for every contact its object receives.
struct Recorder : engine::Component {
    // Borrowed from the fixture and shared by its recorders, which is what puts contacts of
    // different objects into one order.
    std::vector<std::string>* journal = nullptr;
    std::function<void(SceneObject& other)> onTrigger;
    explicit Recorder(std::vector<std::string>* j) : journal(j) {}
    void OnTrigger(SceneObject& other) override {
        journal->push_back(Owner().Name() + "<-" + other.Name());
        // Runs after the entry is written, so a contact whose handler silences something is still
        // in the journal itself.
        if (onTrigger) onTrigger(other);
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    // Gives the object a volume and a recorder but no body, so it stays put unless Moving is
    // called on it. The volume is centred on the object, and size is the full edge length, not
    // half of it.
    SceneObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                     engine::Transform* parent = nullptr) {
        SceneObject& o = world.Scene().CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(position);
        o.AddComponent<TriggerVolume>().SetBox({}, size);
        o.AddComponent<Recorder>(&journal);
        return o;
    }
    SceneObject& Sphere(const std::string& name, glm::vec3 position, float radius,
                        engine::Transform* parent = nullptr) {
        SceneObject& o = world.Scene().CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(position);
        o.AddComponent<TriggerVolume>().SetSphere({}, radius);
        o.AddComponent<Recorder>(&journal);
        return o;
    }
    // Gravity is switched off so that the object keeps to a straight line and its position can be
    // worked out from the step count.
    static PhysicsBody& Moving(SceneObject& o, glm::vec3 velocity) {
        auto& body = o.AddComponent<PhysicsBody>();
        body.SetUseGravity(false);
        body.SetVelocity(velocity);
        return body;
    }

    std::vector<std::string> journal;  // outlives the world, whose end still runs hooks
    TestWorld world;
    // Declared after world because its initialiser uses it: members are built in the order they
    // are declared.
    PhysicsWorld& physics = world.Scene().AddSystem<PhysicsWorld>();
};

TEST_F(PhysicsWorldTest, ContactIsReportedToBothOnceAndAgainOnlyAfterSeparating) {
    // The gate spans z = 4.5 to 5.5, so a sphere of radius 0.25 touches it from 4.25 to 5.75. At
    // 0.2 a step that is seven steps, 4.4 to 5.6, which must still give one report to each side.
    Box("gate", {0, 0, 5}, {1, 1, 1});
    auto& mover = Sphere("mover", {0, 0, 0}, 0.25f);
    auto& body = Moving(mover, {0, 0, 10});

    world.Step(50, Step);  // through the gate to z = 10, overlapping it for several steps
    EXPECT_EQ(journal, (std::vector<std::string>{"gate<-mover", "mover<-gate"}));

    body.SetVelocity({0, 0, -10});
    world.Step(50, Step);  // back through it
    EXPECT_EQ(journal.size(), 4u);

    body.SetVelocity({0, 0, 10});
    // 25 steps of 0.2 bring the mover from z = 0 to 5, the middle of the gate.
    world.Step(25, Step);  // stops inside the gate and stays there
    body.SetVelocity({});
    world.Step(30, Step);
    EXPECT_EQ(journal.size(), 6u);
    // Counts pairs that overlap now, not reports: the lasting contact is still one after 30 steps
    // without a new entry.
    EXPECT_EQ(physics.ContactCount(), 1u);
}

TEST_F(PhysicsWorldTest, VolumesOfOneObjectDoNotTouchEachOther) {
    auto& ship = Box("ship", {}, {1, 1, 1});
    // The sphere encloses the box, so the two would be reported at once if volumes with the same
    // owner were compared.
    ship.AddComponent<TriggerVolume>().SetSphere({}, 2.0f);
    world.Step(3, Step);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsWorldTest, VolumeEnabledAgainWhileOverlappingReportsAnew) {
    Box("a", {}, {2, 2, 2});
    auto& b = Sphere("b", {}, 0.5f);
    world.Step(1, Step);
    b.GetComponent<TriggerVolume>()->SetEnabled(false);
    // This step runs without b, which ends the contact. The four entries expected below are two
    // from the first step and two from the third.
    world.Step(1, Step);
    b.GetComponent<TriggerVolume>()->SetEnabled(true);
    world.Step(1, Step);
    EXPECT_EQ(journal, (std::vector<std::string>{"a<-b", "b<-a", "a<-b", "b<-a"}));
}

// The ways in which a volume can drop out: by itself, with its object, or through the object's
// parent.
enum class Silence { Disable, Destroy, Deactivate, DeactivateParent };
enum class When { BeforeStep, EarlierInSameStep };

// The results become part of the test names, for which GoogleTest accepts only letters, digits and
// underscores.
const char* Name(Silence how) {
    switch (how) {
        case Silence::Disable:
            return "Disabled";
        case Silence::Destroy:
            return "Destroyed";
        case Silence::Deactivate:
            return "Deactivated";
        case Silence::DeactivateParent:
            return "ParentDeactivated";
    }
    return "";
}
// GoogleTest finds this by argument lookup and prints the word in failure messages instead of the
// raw value.
void PrintTo(Silence how, std::ostream* os) { *os << Name(how); }

void Apply(Silence how, SceneObject& target) {
    switch (how) {
        case Silence::Disable:
            target.GetComponent<TriggerVolume>()->SetEnabled(false);
            break;
        case Silence::Destroy:
            engine::Destroy(target);
            break;
        case Silence::Deactivate:
            target.SetActive(false);
            break;
        case Silence::DeactivateParent:
            // Needs a target that has a parent, so the tests using this case put theirs under a
            // rack. Only the rack is switched off, and the target must follow.
            target.GetTransform().Parent()->Owner().SetActive(false);
            break;
    }
}

class SilencedVolume : public PhysicsWorldTest,
                       public ::testing::WithParamInterface<std::tuple<Silence, When>> {};

TEST_P(SilencedVolume, TakesNoPartFromThatMomentOn) {
    // Plain variables: clang before 16 cannot capture a structured binding.
    const Silence how = std::get<0>(GetParam());
    const When when = std::get<1>(GetParam());
    // The hub overlaps both; left's contact is delivered before right's.
    auto& hub = Box("hub", {}, {4, 4, 4});
    // Left covers x from -1.5 to -0.5 and right from 0.5 to 1.5. Both lie within the hub, which
    // reaches 2 each way, but they do not touch each other, so the hub's contacts are the only
    // ones possible.
    Sphere("left", {-1, 0, 0}, 0.5f);
    auto& rack = world.Scene().CreateObject("rack");
    auto& right = Sphere("right", {1, 0, 0}, 0.5f, &rack.GetTransform());

    if (when == When::BeforeStep) {
        Apply(how, right);
    } else {
        // Silences right in the middle of delivery, when its overlap with the hub may already have
        // been found in the same step. The world must therefore look at a volume's state again
        // just before it reports.
        hub.GetComponent<Recorder>()->onTrigger = [&, how](SceneObject& other) {
            if (other.Name() == "left") Apply(how, right);
        };
    }
    // Several steps, so that a contact held back in the first one cannot turn up later either.
    world.Step(5, Step);
    EXPECT_EQ(journal, (std::vector<std::string>{"hub<-left", "left<-hub"}));
}

// Four ways times two moments make eight tests, with names such as DisabledBeforeTheStep.
INSTANTIATE_TEST_SUITE_P(Physics, SilencedVolume,
                         ::testing::Combine(::testing::Values(Silence::Disable, Silence::Destroy,
                                                              Silence::Deactivate, Silence::DeactivateParent),
                                            ::testing::Values(When::BeforeStep, When::EarlierInSameStep)),
                         [](const auto& instance) {
                             return std::string(Name(std::get<0>(instance.param))) +
                                    (std::get<1>(instance.param) == When::BeforeStep
                                         ? "BeforeTheStep"
                                         : "EarlierInTheSameStep");
                         });

// The first side of a contact (a rock) silences the second (the bomb) in its handler.
class SilencedByTheFirstSide : public PhysicsWorldTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(SilencedByTheFirstSide, SecondSideHearsNothing) {
    auto& rock = Box("rock", {}, {2, 2, 2});
    auto& rack = world.Scene().CreateObject("rack");
    Sphere("bomb", {}, 0.2f, &rack.GetTransform());
    // The parameter is copied into the handler, and other is the bomb, the side still waiting for
    // its own report. That report, bomb<-rock, must be missing from the journal.
    rock.GetComponent<Recorder>()->onTrigger = [how = GetParam()](SceneObject& other) { Apply(how, other); };
    world.Step(2, Step);
    EXPECT_EQ(journal, (std::vector<std::string>{"rock<-bomb"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, SilencedByTheFirstSide,
                         ::testing::Values(Silence::Disable, Silence::Destroy, Silence::Deactivate,
                                           Silence::DeactivateParent),
                         [](const auto& instance) { return std::string(Name(instance.param)); });

// The course's look-ahead: a ray along z past a row of volumes.
class Raycast : public PhysicsWorldTest {
protected:
    // Runs before each test of this fixture, once its members exist. The side box keeps clear of
    // the z axis, so rays along that axis can meet only near and far.
    void SetUp() override {
        Box("near", {0, 0, 5}, {1, 1, 1});  // front face at z = 4.5
        Sphere("far", {0, 0, 10}, 1.0f);    // front at z = 9, back at z = 11
        Box("side", {3, 0, 0}, {1, 1, 1});  // across, face at x = 2.5
    }
};

TEST_F(Raycast, MeetsTheFirstVolumeAtItsDistance) {
    struct Case {
        glm::vec3 origin, direction;
        float maxDistance;
        const char* hit;  // null: nothing
        float distance;
    };
    // An infinite limit means that only geometry decides whether something is hit.
    const float inf = std::numeric_limits<float>::infinity();
    // In the grazing case the ray passes 0.9 from the centre of far, so it enters sqrt(1 - 0.81),
    // about 0.436, before z = 10, at a distance of about 2.564. The last case has no direction at
    // all and must give no hit.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, inf, "near", 4.5f},
        {{0, 0, 0}, {0, 0, 3}, inf, "near", 4.5f},  // direction need not be a unit
        {{0, 0, 5}, {0, 0, 1}, inf, "far", 4.0f},   // from inside near: near is not met
        {{0, 0, 20}, {0, 0, -1}, inf, "far", 9.0f},
        {{0, 0, 0}, {0, 0, 1}, 4.0f, nullptr, 0.0f},  // near is beyond the limit
        {{0, 0, 0}, {0, 0, -1}, inf, nullptr, 0.0f},  // all behind
        {{0, 0, 0}, {1, 0, 0}, inf, "side", 2.5f},
        {{0, 0.9f, 7}, {0, 0, 1}, inf, "far", 3.0f - std::sqrt(1.0f - 0.81f)},  // grazing the sphere
        {{0, 0, 0}, {0, 0, 0}, inf, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "origin z " << c.origin.z << " direction " << c.direction.x
                                          << "," << c.direction.z << " max " << c.maxDistance);
        const auto hit = physics.Raycast(c.origin, c.direction, c.maxDistance);
        if (!c.hit) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // Stops the test here if there is no hit, since the lines below read from it.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->Name(), c.hit);
        EXPECT_EQ(hit->volume, hit->object->GetComponent<TriggerVolume>());
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The distance is in world units, not in multiples of the direction: with direction {0, 0,
        // 3} it is 4.5 and not 1.5.
        EXPECT_NEAR(glm::length(hit->point - c.origin), c.distance, 1e-4f);
    }
}

// No step runs anywhere in this test, so each ray has to see the volumes as they are at the time
// of the call, not as the last step left them.
TEST_F(Raycast, PassesVolumesThatTakeNoPartAndSeesNewOnesAtOnce) {
    auto* nearObject = world.Scene().Find("near");
    nearObject->GetComponent<TriggerVolume>()->SetEnabled(false);
    EXPECT_EQ(physics.Raycast({0, 0, 0}, {0, 0, 1})->object->Name(), "far");
    engine::Destroy(*world.Scene().Find("far"));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}).has_value());
    Box("late", {0, 0, 2}, {1, 1, 1});  // no step has run since
    EXPECT_EQ(physics.Raycast({0, 0, 0}, {0, 0, 1})->object->Name(), "late");
}

// Many objects moving along three lanes: the sweep must find exactly what all-pairs finds,
// while testing far fewer pairs.
TEST_F(PhysicsWorldTest, SweepFindsExactlyTheOverlapsOfAllPairs) {
    // A fixed seed repeats the same scene on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0.0f, 150.0f), speed(-12.0f, 12.0f), size(0.2f, 1.2f);
    std::vector<TriggerVolume*> volumes;
    for (int i = 0; i < 300; ++i) {
        // The lanes lie at x = -1.2, 0 and 1.2. Boxes are up to 1.8 wide, so neighbouring lanes
        // can touch as well, and closeness along z alone does not settle a pair.
        const float lane = static_cast<float>(i % 3 - 1) * 1.2f;
        const std::string name = std::to_string(i);
        auto& o = (i % 2) ? Sphere(name, {lane, 0, along(rng)}, size(rng) * 0.5f)
                          : Box(name, {lane, 0, along(rng)}, glm::vec3(size(rng) * 1.5f, 1, size(rng)));
        Moving(o, {0, 0, speed(rng)});
        volumes.push_back(o.GetComponent<TriggerVolume>());
    }
    // The pairs that overlapped after the previous step; a pair found now but not in here is a new
    // contact.
    std::set<std::pair<int, int>> before;
    std::size_t expectedEntries = 0;
    for (int step = 0; step < 60; ++step) {
        // Volumes leave and come back while the order is shuffled by the movement.
        if (step == 20 || step == 40)
            for (std::size_t i = step / 20; i < volumes.size(); i += 7)
                if (volumes[i]) {
                    engine::Destroy(volumes[i]->Owner());
                    // The slot is cleared but kept, because indices serve as the identity of
                    // volumes in the pair sets and the pointer must not be used again.
                    volumes[i] = nullptr;
                }
        // Every eleventh volume from 5 on is off during steps 30 to 44. Its overlaps then leave
        // the set and count as new ones when it returns.
        for (std::size_t i = 5; i < volumes.size(); i += 11)
            if (volumes[i]) volumes[i]->SetEnabled(step < 30 || step >= 45);
        world.Step(1, Step);
        std::set<std::pair<int, int>> now;
        // Tests for null first, as destroyed volumes leave empty slots.
        auto takesPart = [&](std::size_t i) { return volumes[i] && volumes[i]->Enabled(); };
        // Runs after the step, on the positions the movement has led to. With j above i a pair is
        // stored one way round only, so the sets of two steps can be compared.
        for (std::size_t i = 0; i < volumes.size(); ++i)
            for (std::size_t j = i + 1; j < volumes.size(); ++j)
                if (takesPart(i) && takesPart(j) &&
                    PhysicsWorld::Overlaps(volumes[i]->ComputeWorldShape(), volumes[j]->ComputeWorldShape()))
                    now.insert({static_cast<int>(i), static_cast<int>(j)});
        for (const auto& p : now) expectedEntries += before.count(p) ? 0 : 1;
        ASSERT_EQ(physics.ContactCount(), now.size()) << "step " << step;
        before = std::move(now);
        // 300 volumes make 44850 pairs, so the limit is 4485. The size stays 300 after objects are
        // destroyed, which keeps the limit fixed.
        EXPECT_LT(physics.PairsTested(), volumes.size() * (volumes.size() - 1) / 2 / 10) << "step " << step;
    }
    // Guards against a scene with so few contacts that the comparison would prove little.
    EXPECT_GT(expectedEntries, 50u);
    // Each new contact is journalled by both sides, hence twice the count.
    EXPECT_EQ(journal.size(), 2 * expectedEntries);
}

}  // namespace
