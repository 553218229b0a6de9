/*
 * Checks the order of component hooks and the lifetime of scene objects through creation,
 * activation, updates, templates, searches and destruction. Journal components write their hooks
 * into a log owned by the test, and whole sequences are compared, so an extra or misplaced call
 * fails as well as a missing one. Destruction has two stages: references and searches stop finding
 * the target at once, while the disable and destroy hooks and the removal follow at the end of the
 * frame. Building from a template holds back the hooks of the new tree until it is complete.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using tovira::testing::TestWorld;

namespace {

// Writes every hook it receives into a shared journal: "<name>.<hook>".
struct Journal : Component {
    // Not owned: the vector has to live until the component's last hook has run.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Optional action run from inside OnUpdate, which lets a test add or destroy things in the
    // middle of a frame.
    std::function<void(Journal&)> onUpdate;
    Journal(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Say(const char* hook) { log->push_back(name + "." + hook); }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnStart() override { Say("start"); }
    void OnUpdate() override {
        // Written before the action runs, so whatever the action causes comes after this entry in
        // the log.
        Say("update");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Say("late"); }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
};

}  // namespace

// Create and enable come as a pair for each component. The step then works in phases over all
// components: every start, every update, every late update. So when a first updates, b has already
// started.
TEST(Scene, HooksRunInCreationOrderAndStartPrecedesFirstUpdate) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    o.AddComponent<Journal>(&log, "a");
    o.AddComponent<Journal>(&log, "b");
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "a.start",
                                             "b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST(Scene, ComponentAddedDuringUpdateStartsNextFrame) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    auto& a = o.AddComponent<Journal>(&log, "a");
    a.onUpdate = [&](Journal& self) {
        // Keeps the addition to a single one: once the object has two journals the condition is
        // false, where an unchecked action would add another each frame.
        if (!self.Owner().GetComponents<Journal>().size() ||
            self.Owner().GetComponents<Journal>().size() == 1)
            self.Owner().AddComponent<Journal>(&log, "late-comer");
    };
    world.Step();
    // Drops the first frame, including the newcomer's create and enable, so that entry 0 is the
    // first hook of the second frame.
    log.clear();
    world.Step();
    EXPECT_EQ(log[0], "late-comer.start");
}

// The killer was created first and so updates first. The victim has already had its start, but
// gets neither update nor late update; its disable and destroy come after k.late, when the frame's
// hooks are done.
TEST(Scene, DestroyedDuringUpdateGetsNoMoreCallbacksAndRefReadsEmptyAtOnce) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& killer = world.Scene().CreateObject("killer");
    auto& victim = world.Scene().CreateObject("victim");
    Ref<SceneObject> victimRef(victim);
    auto& k = killer.AddComponent<Journal>(&log, "k");
    victim.AddComponent<Journal>(&log, "v");
    bool emptyAtOnce = false;
    k.onUpdate = [&](Journal&) {
        if (auto* v = victimRef.Get()) {
            engine::Destroy(*v);
            // Taken inside the update, because after the step the reference would be empty in any
            // case and would prove nothing about the moment of destruction.
            emptyAtOnce = !victimRef;
        }
    };
    world.Step();
    EXPECT_TRUE(emptyAtOnce);
    const std::vector<std::string> expected{"k.create", "k.enable", "v.create", "v.enable",  "k.start",
                                            "v.start",  "k.update", "k.late",   "v.disable", "v.destroy"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(world.Scene().Find("victim"), nullptr);
    EXPECT_EQ(world.Scene().ObjectCount(), 1u);
}

TEST(Scene, DestroyingAParentTakesItsChildren) {
    TestWorld world;
    auto& parent = world.Scene().CreateObject("parent");
    auto& child = world.Scene().CreateObject("child", &parent.GetTransform());
    Ref<SceneObject> childRef(child);
    engine::Destroy(parent);
    // Only the parent was destroyed, yet the child's reference is empty before any frame has run;
    // the count drops to 0 with the step that follows.
    EXPECT_FALSE(childRef);
    world.Step();
    EXPECT_EQ(world.Scene().ObjectCount(), 0u);
}

TEST(Scene, DeactivatingAParentDisablesChildrenAndCreateWaitsForFirstActivation) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& parent = world.Scene().CreateObject("parent");
    auto& child = world.Scene().CreateObject("child", &parent.GetTransform());
    // Deactivated before the component is added, so the child is inactive through its parent alone
    // and its own flag stays true.
    parent.SetActive(false);
    child.AddComponent<Journal>(&log, "c");
    EXPECT_TRUE(log.empty()) << "no OnCreate while the object is inactive";
    parent.SetActive(true);
    parent.SetActive(false);
    // The hooks arrive within the SetActive calls, as no frame is stepped here. That is also why
    // no start appears between enable and disable.
    EXPECT_EQ(log, (std::vector<std::string>{"c.create", "c.enable", "c.disable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // ActiveSelf is the object's own switch, which the parent does not alter; ActiveInHierarchy
    // also takes the parents into account.
    EXPECT_TRUE(child.ActiveSelf());
}

TEST(Scene, TemplateCopyRunsHooksOnlyWhenTheTreeIsComplete) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    bool siblingSeenInCreate = false;
    struct Seeker : Component {
        bool* seen;
        explicit Seeker(bool* s) : seen(s) {}
        void OnCreate() override { *seen = Owner().GetTransform().Find("part") != nullptr; }
    };
    engine::Template ship("Ship", [&](SceneObject& root) {
        // Added before the part exists. Seeker can only find the part if OnCreate is held back
        // until the builder has returned.
        root.AddComponent<Seeker>(&siblingSeenInCreate);
        auto& part = root.GetScene().CreateObject("part", &root.GetTransform());
        const std::size_t before = log.size();
        part.AddComponent<Journal>(&log, "part");
        // Checked inside the builder, and so for both copies: adding the component must not call a
        // hook yet.
        EXPECT_EQ(log.size(), before);
    });
    auto& copy = world.Scene().CreateCopy(ship);
    EXPECT_EQ(copy.Name(), "Ship");
    EXPECT_TRUE(siblingSeenInCreate);
    // Compared before the second copy is made, since that one writes its own entries to the same
    // log.
    EXPECT_EQ(log, (std::vector<std::string>{"part.create", "part.enable"}));
    auto& second = world.Scene().CreateCopy(ship);
    EXPECT_NE(&second, &copy) << "every copy is built fresh";
}

// Only the tree under construction has its hooks held back. The existing object is disabled within
// the builder, so old.disable comes before new.create, although the new journal was added first.
TEST(Scene, AnObjectHiddenWhileATemplateIsBuiltIsDisabledAtOnce) {
    std::vector<std::string> log;
    TestWorld world;
    auto& existing = world.Scene().CreateObject("existing");
    existing.AddComponent<Journal>(&log, "old");
    engine::Template hider("Hider", [&](SceneObject& root) {
        root.AddComponent<Journal>(&log, "new");
        existing.SetActive(false);
    });
    log.clear();
    world.Scene().CreateCopy(hider);
    EXPECT_EQ(log, (std::vector<std::string>{"old.disable", "new.create", "new.enable"}));
}

// Object a carries the same tag and marker and was created first, so a search that ignored the
// active state would return it instead of b.
TEST(Scene, SearchesSkipInactiveAndDeadObjects) {
    TestWorld world;
    auto& a = world.Scene().CreateObject("a");
    a.SetTag("Rock");
    auto& b = world.Scene().CreateObject("b");
    b.SetTag("Rock");
    struct Marker : Component {};
    a.AddComponent<Marker>();
    auto& mb = b.AddComponent<Marker>();
    a.SetActive(false);
    EXPECT_EQ(world.Scene().FindWithTag("Rock"), &b);
    EXPECT_EQ(world.Scene().FindFirst<Marker>(), &mb);
    // No step follows, so b has to vanish from searches as soon as it is marked, ahead of its
    // removal at the end of the frame.
    engine::Destroy(b);
    EXPECT_EQ(world.Scene().FindWithTag("Rock"), nullptr);
    EXPECT_EQ(world.Scene().FindFirst<Marker>(), nullptr);
}

// Destroying a component spares its object. The lookup returns null before the step, and the step
// that completes the removal leaves the object in the scene.
TEST(Scene, DestroyedComponentLeavesItsObject) {
    TestWorld world;
    struct Marker : Component {};
    auto& o = world.Scene().CreateObject("o");
    auto& m = o.AddComponent<Marker>();
    Ref<Marker> ref(m);
    engine::Destroy(m);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Marker>(), nullptr);
    world.Step();
    EXPECT_EQ(world.Scene().Find("o"), &o);
}

TEST(Scene, FocusAndBackgroundReachActiveComponents) {
    TestWorld world;
    struct Listener : Component {
        std::vector<std::string> seen;
        void OnFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnBackground(bool b) override { seen.push_back(b ? "background" : "foreground"); }
    };
    auto& l = world.Scene().CreateObject("o").AddComponent<Listener>();
    // Broadcasts reach the components during the call, with no step needed, so the entries stand
    // in the order of the two calls.
    world.Scene().BroadcastBackground(true);
    world.Scene().BroadcastFocus(false);
    EXPECT_EQ(l.seen, (std::vector<std::string>{"background", "blur"}));
}
