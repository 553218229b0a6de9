/*
 * Pins down what a scene promises its components and callers: the order of hooks, when destroyed
 * objects disappear, how activity passes down the tree, and what searches return. Most tests build
 * a small tree in a TestWorld, change it, step frames and compare a journal or a search result
 * with an exact expectation. Adding a component to an active object runs its create and enable
 * hooks at once, while start, update and late update wait for a frame. Destroyed things vanish
 * from references and searches immediately but are freed only by a frame, so many checks come
 * before the next Step.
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
    // Shared by several components and not owned; it must outlive the world, as the hooks write to
    // it until the end.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Optional; lets a test change the scene from the middle of a frame's updates.
    std::function<void(Journal&)> onUpdate;
    Journal(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Say(const char* hook) { log->push_back(name + "." + hook); }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnStart() override { Say("start"); }
    void OnUpdate() override {
        // Written before the callback runs, so whatever the callback sets off lands after this
        // entry.
        Say("update");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Say("late"); }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
};

}  // namespace

TEST(Scene, HooksRunInCreationOrderAndStartPrecedesFirstUpdate) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    o.AddComponent<Journal>(&log, "a");
    o.AddComponent<Journal>(&log, "b");
    world.Step();
    // Create and enable run inside AddComponent, so "a" finishes both before "b" exists. The frame
    // then goes in passes over all components: every start, then every update, then every late
    // update.
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "a.start",
                                             "b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST(Scene, ComponentAddedDuringUpdateStartsNextFrame) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& o = world.Scene().CreateObject("o");
    auto& a = o.AddComponent<Journal>(&log, "a");
    // Adds only while "a" is alone, so the second frame's update does not add another one.
    a.onUpdate = [&](Journal& self) {
        if (!self.Owner().GetComponents<Journal>().size() ||
            self.Owner().GetComponents<Journal>().size() == 1)
            self.Owner().AddComponent<Journal>(&log, "late-comer");
    };
    world.Step();
    // Drops the newcomer's create and enable, which ran as it was added. Had it also started in
    // that first frame, the next entry to be written would be "a.update".
    log.clear();
    world.Step();
    EXPECT_EQ(log[0], "late-comer.start");
}

TEST(Scene, DestroyedDuringUpdateGetsNoMoreCallbacksAndRefReadsEmptyAtOnce) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& killer = world.Scene().CreateObject("killer");
    auto& victim = world.Scene().CreateObject("victim");
    Ref<SceneObject> victimRef(victim);
    auto& k = killer.AddComponent<Journal>(&log, "k");
    victim.AddComponent<Journal>(&log, "v");
    bool emptyAtOnce = false;
    // "killer" was created first, so its update runs before the victim's would in the same frame.
    k.onUpdate = [&](Journal&) {
        if (auto* v = victimRef.Get()) {
            engine::Destroy(*v);
            // Read while the victim's memory still exists: the reference goes empty because of
            // Destroy, not because the object was freed.
            emptyAtOnce = !victimRef;
        }
    };
    world.Step();
    EXPECT_TRUE(emptyAtOnce);
    // "v" has started but gets neither update nor late. Its disable and destroy come after the
    // last late update, when the frame clears away the dead.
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
    // Checked before any frame: the child counts as dead as soon as its parent is destroyed.
    EXPECT_FALSE(childRef);
    world.Step();
    EXPECT_EQ(world.Scene().ObjectCount(), 0u);
}

TEST(Scene, DeactivatingAParentDisablesChildrenAndCreateWaitsForFirstActivation) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    auto& parent = world.Scene().CreateObject("parent");
    auto& child = world.Scene().CreateObject("child", &parent.GetTransform());
    // The parent goes inactive before the component is added, so "c" is born on an object that is
    // active itself but not in the hierarchy.
    parent.SetActive(false);
    child.AddComponent<Journal>(&log, "c");
    EXPECT_TRUE(log.empty()) << "no OnCreate while the object is inactive";
    parent.SetActive(true);
    parent.SetActive(false);
    // The first activation brings the overdue create together with enable; the later deactivation
    // brings only disable.
    EXPECT_EQ(log, (std::vector<std::string>{"c.create", "c.enable", "c.disable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // A parent's state never overwrites the child's own flag, which is how the child can come back
    // when the parent does.
    EXPECT_TRUE(child.ActiveSelf());
}

TEST(Scene, TemplateCopyRunsHooksOnlyWhenTheTreeIsComplete) {
    std::vector<std::string> log;  // outlives the world, whose end still calls the hooks
    TestWorld world;
    bool siblingSeenInCreate = false;
    struct Seeker : Component {
        bool* seen;
        explicit Seeker(bool* s) : seen(s) {}
        // Looks for a child that is made only after this component was added, so it succeeds only
        // if create waits for the whole tree.
        void OnCreate() override { *seen = Owner().GetTransform().Find("part") != nullptr; }
    };
    engine::Template ship("Ship", [&](SceneObject& root) {
        root.AddComponent<Seeker>(&siblingSeenInCreate);
        auto& part = root.GetScene().CreateObject("part", &root.GetTransform());
        // Compared with the size after AddComponent, this shows that no hook ran inside the
        // builder, although the new objects are active.
        const std::size_t before = log.size();
        part.AddComponent<Journal>(&log, "part");
        EXPECT_EQ(log.size(), before);
    });
    auto& copy = world.Scene().CreateCopy(ship);
    EXPECT_EQ(copy.Name(), "Ship");
    EXPECT_TRUE(siblingSeenInCreate);
    EXPECT_EQ(log, (std::vector<std::string>{"part.create", "part.enable"}));
    // Made after the journal was checked, because building again appends another create and
    // enable.
    auto& second = world.Scene().CreateCopy(ship);
    EXPECT_NE(&second, &copy) << "every copy is built fresh";
}

TEST(Scene, AnObjectHiddenWhileATemplateIsBuiltIsDisabledAtOnce) {
    std::vector<std::string> log;
    TestWorld world;
    auto& existing = world.Scene().CreateObject("existing");
    existing.AddComponent<Journal>(&log, "old");
    engine::Template hider("Hider", [&](SceneObject& root) {
        root.AddComponent<Journal>(&log, "new");
        existing.SetActive(false);
    });
    // Drops the create and enable of "old", leaving only what the copy causes.
    log.clear();
    world.Scene().CreateCopy(hider);
    // "new" was added before "existing" was hidden, yet "old.disable" comes first: the hooks of
    // the copy are held until the builder returns, those of objects outside it are not.
    EXPECT_EQ(log, (std::vector<std::string>{"old.disable", "new.create", "new.enable"}));
}

TEST(Scene, SearchesSkipInactiveAndDeadObjects) {
    TestWorld world;
    auto& a = world.Scene().CreateObject("a");
    a.SetTag("Rock");
    auto& b = world.Scene().CreateObject("b");
    b.SetTag("Rock");
    struct Marker : Component {};
    a.AddComponent<Marker>();
    auto& mb = b.AddComponent<Marker>();
    // `a` was created first and would win both searches; being inactive, it has to give way to
    // `b`.
    a.SetActive(false);
    EXPECT_EQ(world.Scene().FindWithTag("Rock"), &b);
    EXPECT_EQ(world.Scene().FindFirst<Marker>(), &mb);
    // No frame follows, so `b` is still in memory when the searches must already pass over it.
    engine::Destroy(b);
    EXPECT_EQ(world.Scene().FindWithTag("Rock"), nullptr);
    EXPECT_EQ(world.Scene().FindFirst<Marker>(), nullptr);
}

TEST(Scene, DestroyedComponentLeavesItsObject) {
    TestWorld world;
    struct Marker : Component {};
    auto& o = world.Scene().CreateObject("o");
    auto& m = o.AddComponent<Marker>();
    Ref<Marker> ref(m);
    // Given a component, Destroy ends that one alone. The object stays, and GetComponent stops
    // returning the dead one before any frame has freed it.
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
    // No frame is stepped: both broadcasts reach the component during the call itself, in the
    // order they are sent.
    world.Scene().BroadcastBackground(true);
    world.Scene().BroadcastFocus(false);
    EXPECT_EQ(l.seen, (std::vector<std::string>{"background", "blur"}));
}

namespace {

// What ActiveInHierarchy means, walked up the parents each time.
bool ActiveByWalk(const SceneObject& o) {
    // The walk starts at the object itself and ends above a root, whose Parent is null. One
    // inactive link on the way is enough for false.
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (!t->Owner().ActiveSelf()) return false;
    return true;
}

}  // namespace

TEST(Scene, ActiveInHierarchyStaysRightUnderTogglingAndReparenting) {
    TestWorld world;
    std::vector<SceneObject*> objects;
    // Builds a binary tree in index order: object 5 goes under (5 - 1) / 2 = 2 and object 11 under
    // 5. A parent's index is smaller than its child's, so it is already in the vector.
    for (int i = 0; i < 12; ++i)
        objects.push_back(&world.Scene().CreateObject(
            "o" + std::to_string(i), i == 0 ? nullptr : &objects[(i - 1) / 2]->GetTransform()));
    // A fixed walk of toggles and moves, deep subtrees into inactive ones and back out.
    std::uint32_t state = 12345;
    // A fixed seed makes a failing step repeat exactly, and the unsigned arithmetic wraps by
    // definition. The low eight bits are dropped because they repeat with short periods in a
    // generator of this kind. `n` must not be zero.
    auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int step = 0; step < 2000; ++step) {
        SceneObject& o = *objects[next(12)];
        switch (next(3)) {
            case 0:
                o.SetActive(!o.ActiveSelf());
                break;
            case 1:
                // The pick can be `o` itself or something below it. Such a move would close a loop
                // in which ActiveByWalk never reaches a root, so the test depends on its being
                // refused.
                o.GetTransform().SetParent(&objects[next(12)]->GetTransform());
                break;  // cycles refused
            default:
                o.GetTransform().SetParent(nullptr);
                break;
        }
        // All twelve are compared after each step, since one toggle or move can change a whole
        // subtree.
        for (const SceneObject* each : objects)
            ASSERT_EQ(each->ActiveInHierarchy(), ActiveByWalk(*each))
                << each->Name() << " after step " << step;
    }
}

TEST(Scene, HooksSeeTheWholeSubtreeInItsNewState) {
    TestWorld world;
    struct Watcher : Component {
        // The object whose state is recorded from inside the hooks; it need not be the watcher's
        // own.
        SceneObject* other;
        std::vector<bool> seen;
        explicit Watcher(SceneObject* o) : other(o) {}
        void OnEnable() override { seen.push_back(other->ActiveInHierarchy()); }
        void OnDisable() override { seen.push_back(other->ActiveInHierarchy()); }
    };
    auto& root = world.Scene().CreateObject("root");
    auto& a = world.Scene().CreateObject("a", &root.GetTransform());
    auto& b = world.Scene().CreateObject("b", &root.GetTransform());
    auto& grandchild = world.Scene().CreateObject("g", &b.GetTransform());
    // Refreshed after a: its answer must already be the new one when a's hooks run.
    auto& watcher = a.AddComponent<Watcher>(&grandchild);
    // Drops the entry made by the enable hook when the component was added.
    watcher.seen.clear();
    root.SetActive(false);
    root.SetActive(true);
    // The grandchild hangs under `b`, which comes after `a`. The hooks of `a` see its new state
    // only if the whole subtree is updated before the first hook runs.
    EXPECT_EQ(watcher.seen, (std::vector<bool>{false, true}));

    auto& hidden = world.Scene().CreateObject("hidden");
    hidden.SetActive(false);
    // Moving `b` changes the grandchild two levels further down without a SetActive call on either
    // of them.
    b.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_FALSE(grandchild.ActiveInHierarchy());
    b.GetTransform().SetParent(&a.GetTransform());
    EXPECT_TRUE(grandchild.ActiveInHierarchy());
}

namespace {

struct Hull : Component {};
struct Cannon : Hull {};
// Not a component. The virtual destructor makes it polymorphic, which a dynamic_cast from a
// component to this type needs.
struct Damageable {
    virtual ~Damageable() = default;
};
// With two bases, the Damageable part sits at another address than the Component part, so a lookup
// has to return an adjusted pointer.
struct Mine : Component, Damageable {};

}  // namespace

TEST(Scene, LookupsByTypeFindDerivedClassesAndInterfaces) {
    TestWorld world;
    auto& ship = world.Scene().CreateObject("ship");
    auto& mine = ship.AddComponent<Mine>();
    auto& cannon = ship.AddComponent<Cannon>();
    auto& hull = ship.AddComponent<Hull>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int round = 0; round < 2; ++round) {
        // A Cannon is also a Hull and was added before the plain one, so it comes first here and
        // in the list below.
        EXPECT_EQ(ship.GetComponent<Hull>(), &cannon);
        EXPECT_EQ(ship.GetComponents<Hull>(), (std::vector<Hull*>{&cannon, &hull}));
        EXPECT_EQ(ship.GetComponent<Cannon>(), &cannon);
        EXPECT_EQ(ship.GetComponent<Damageable>(), static_cast<Damageable*>(&mine));
        // All three components match this type, and the one added first wins.
        EXPECT_EQ(ship.GetComponent<Component>(), &mine);
        EXPECT_EQ(world.Scene().FindAll<Cannon>(), (std::vector<Cannon*>{&cannon}));
        EXPECT_EQ(world.Scene().FindFirst<Damageable>(), static_cast<Damageable*>(&mine));
    }
}

TEST(Scene, FindFirstAnswersAnewAfterEveryChangeThatMatters) {
    TestWorld world;
    auto& holder = world.Scene().CreateObject("holder");
    auto& first = world.Scene().CreateObject("first", &holder.GetTransform()).AddComponent<Hull>();
    auto& second = world.Scene().CreateObject("second").AddComponent<Hull>();
    auto& hidden = world.Scene().CreateObject("hidden");
    hidden.SetActive(false);
    struct Case {
        const char* what;
        std::function<void()> change;
        Hull* expected;
    };
    // The cases build on one another, so their order matters. `first` wins again each time it
    // becomes reachable, even after its parent has been moved, because the search follows creation
    // order and not the place in the tree.
    const std::vector<Case> cases = {
        {"as made", [] {}, &first},
        {"disabled", [&] { first.SetEnabled(false); }, &second},
        {"enabled again", [&] { first.SetEnabled(true); }, &first},
        {"ancestor deactivated", [&] { holder.SetActive(false); }, &second},
        {"ancestor active again", [&] { holder.SetActive(true); }, &first},
        {"moved under an inactive object", [&] { holder.GetTransform().SetParent(&hidden.GetTransform()); },
         &second},
        {"moved back out", [&] { holder.GetTransform().SetParent(nullptr); }, &first},
        {"destroyed", [&] { engine::Destroy(first); }, &second},
        {"the other destroyed", [&] { engine::Destroy(second.Owner()); }, nullptr},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(world.Scene().FindFirst<Hull>(), c.expected) << c.what;
        // Nothing changed in between, so an answer remembered from the first call has to be the
        // same.
        EXPECT_EQ(world.Scene().FindFirst<Hull>(), c.expected) << c.what << ", asked again";
    }
    // The last answer was null, and it must not stick. The new component is a Cannon, so adding a
    // derived type has to refresh searches for its base.
    Hull* added = &world.Scene().CreateObject("late").AddComponent<Cannon>();
    EXPECT_EQ(world.Scene().FindFirst<Hull>(), added) << "a component added after the last answer";
    // The dead hulls are freed here, and the search must go on finding the living one.
    world.Step();
    EXPECT_EQ(world.Scene().FindFirst<Hull>(), added) << "after the dead are freed";
}

TEST(Scene, HiddenObjectsAreNotSteppedAndStartOnceWhenShown) {
    std::vector<std::string> log;
    TestWorld world;
    auto& screen = world.Scene().CreateObject("screen");
    screen.AddComponent<Journal>(&log, "s");
    auto& other = world.Scene().CreateObject("other");
    other.SetActive(false);
    other.AddComponent<Journal>(&log, "o");
    // Shown mid-frame by a component that comes after it: its start waits for the next frame.
    auto& shower = world.Scene().CreateObject("shower").AddComponent<Journal>(&log, "w");
    // Runs every frame, but after the first it finds the object active already and so adds no
    // enable entries.
    shower.onUpdate = [&](Journal&) { other.SetActive(true); };
    world.Step();
    screen.SetActive(false);
    log.clear();
    world.Step(2);
    // "o" was created and enabled in the first frame, whose entries are cleared, so only its start
    // opens the next one. It then runs ahead of "w", which was created after it.
    EXPECT_EQ(log, (std::vector<std::string>{"o.start", "o.update", "w.update", "o.late", "w.late",
                                             "o.update", "w.update", "o.late", "w.late"}));
    log.clear();
    screen.SetActive(true);
    world.Step();
    // Back in its old place ahead of "o" and "w": being hidden did not cost "s" its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"s.enable", "s.update", "o.update", "w.update", "s.late",
                                             "o.late", "w.late"}))
        << "shown again: no second start";
}

TEST(Scene, TagSearchesAnswerAnewAfterEveryChangeThatMatters) {
    TestWorld world;
    engine::Scene& scene = world.Scene();
    auto& fleet = scene.CreateObject("fleet");
    auto& a = scene.CreateObject("a", &fleet.GetTransform());
    a.SetTag("Boss");
    auto& b = scene.CreateObject("b");
    struct Case {
        const char* what;
        // Applied on top of what the earlier cases left, so the table only holds when run from top
        // to bottom.
        std::function<void()> change;
        std::vector<SceneObject*> expected;
    };
    auto& c = scene.CreateObject("c");
    auto& hidden = scene.CreateObject("hidden");
    hidden.SetActive(false);
    // Results follow creation order: `a` precedes `b` although it hangs under `fleet`. None of
    // these objects has a component, so the answers must change without any component being added,
    // disabled or destroyed.
    const std::vector<Case> cases = {
        {"as made", [] {}, {&a}},
        {"tagged", [&] { b.SetTag("Boss"); }, {&a, &b}},
        {"ancestor deactivated", [&] { fleet.SetActive(false); }, {&b}},
        {"ancestor active again", [&] { fleet.SetActive(true); }, {&a, &b}},
        {"tag taken off", [&] { a.SetTag("Untagged"); }, {&b}},
        {"another tagged", [&] { c.SetTag("Boss"); }, {&b, &c}},
        {"moved under an inactive object", [&] { c.GetTransform().SetParent(&hidden.GetTransform()); }, {&b}},
        {"moved back out", [&] { c.GetTransform().SetParent(nullptr); }, {&b, &c}},
        {"destroyed, without components", [&] { engine::Destroy(b); }, {&c}},
        {"the frame frees the dead", [&] { world.Step(); }, {&c}},
    };
    for (const Case& each : cases) {
        each.change();
        // The second round repeats both questions with nothing changed, where a remembered answer
        // must still be right.
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(scene.FindAllWithTag("Boss"), each.expected) << each.what;
            // Needs a non-empty list, as front() on an empty vector is undefined; a case that
            // expects no object would need its own check.
            EXPECT_EQ(scene.FindWithTag("Boss"), each.expected.front()) << each.what;
        }
    }
}
