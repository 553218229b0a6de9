/*
 * Keeps the lives of scene objects and their components and calls their hooks frame by frame.
 * Objects own their components, while a flat list beside them gives the frame walks their order,
 * with one flag byte per slot saying who is called. Activity changes go through Refresh, which
 * turns them into creation, enable and disable hooks. Death has two phases: marking takes effect
 * at once, and Flush later runs the last hooks and frees the memory, so pointers used during a
 * frame outlive it. Structural changes raise a version number that makes kept search answers
 * stale.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
Scene* gActive = nullptr;
}  // namespace

// Scenes nest like a stack: each remembers the one active before it, and its destructor hands that
// place back if it is still the active one.
Scene::Scene() : previousActive_(gActive) { gActive = this; }

Scene::~Scene() {
    // Everything dies with the scene; callbacks still see a consistent world while it does.
    for (int round = 0; round < 4 && !objects_.empty(); ++round) {
        // Only roots are destroyed here, because MarkDead walks down to the children. A hook run
        // by Flush may create new objects, hence the further rounds; the cap of four stops hooks
        // that keep creating.
        for (auto& o : objects_)
            if (o->IsAlive() && !o->GetTransform().Parent()) Destroy(*o);
        Flush();
    }
    // Systems go while this scene is still the active one and its other members still exist.
    for (auto& s : systems_) s.reset();
    if (gActive == this) gActive = previousActive_;
}

Scene* Scene::Active() { return gActive; }

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    StructureChanged();
    SceneObject& object = *objects_.back();
    if (parent) object.GetTransform().SetParent(parent);
    return object;
}

SceneObject& Scene::CreateCopy(const Template& tmpl, Transform* parent) {
    if (!tmpl.IsValid())
        Log::Error("CreateCopy: template \"" + tmpl.Name() + "\" has no builder; an empty object is made");
    // Copies nest when a builder calls CreateCopy. The inner call takes the depth from 1 to 2 and
    // back to 1 without running hooks; only the outer one reaches 0 and refreshes what both added.
    ++buildDepth_;
    SceneObject& root = CreateObject(tmpl.Name(), parent);
    tmpl.Build(root);
    if (--buildDepth_ == 0) {
        // Taken out of the member first, since the hooks below may build further copies that fill
        // the list again. The entries are Refs because one hook may destroy a component still
        // waiting here.
        auto pending = std::move(pendingRefresh_);
        pendingRefresh_.clear();
        for (auto& ref : pending)
            if (Component* c = ref.Get()) Refresh(*c);
    }
    return root;
}

void Scene::AttachComponent(SceneObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = &object;
    StructureChanged();
    object.components_.push_back(std::move(component));
    // The slot is the index the component is about to get: with three in the list it is 3. The
    // flag byte starts at 0 and is raised by SetLive.
    c.slot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(&c);
    stepped_.push_back(0);
    // A component added to a dead object dies with it and gets no hooks, as it was never created.
    // MarkDead writes to its slot, so this has to follow the two pushes above.
    if (!object.IsAlive()) {
        MarkDead(c);
        return;
    }
    if (buildDepth_ > 0) {
        pendingRefresh_.emplace_back(c);
    } else {
        Refresh(c);
    }
}

void Scene::Refresh(Component& c) {
    if (!c.IsAlive()) return;
    const bool active = c.owner_->ActiveInHierarchy();
    if (active && !c.created_) {
        // Set before the hook, so a Refresh caused from inside OnCreate does not call it twice. A
        // disabled component on an active object is created too; only OnEnable waits for the
        // enabled flag.
        c.created_ = true;
        c.OnCreate();
        if (!c.IsAlive()) return;
    }
    // Asked anew instead of reusing the value above, because OnCreate may have switched the object
    // or the component off.
    const bool want = c.owner_->ActiveInHierarchy() && c.enabled_ && c.created_;
    if (want && !c.live_) {
        SetLive(c, true);
        c.OnEnable();
    } else if (!want && c.live_) {
        SetLive(c, false);
        c.OnDisable();
    }
    // Routines stop when the object is inactive; merely disabling the component leaves them
    // running.
    if (!c.owner_->ActiveInHierarchy()) routines_.StopAll(&c);
}

void Scene::RefreshSubtree(SceneObject& object) {
    if (!object.IsAlive()) return;
    // Index loops: a hook may add components or children while we walk. While a template is
    // being built, its own new components wait for the whole copy; the others answer at once.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (buildDepth_ > 0 && !c.created_) continue;
        Refresh(c);
    }
    // A copy, because hooks may re-parent or add children during the walk.
    const auto children = object.GetTransform().Children();
    for (Transform* child : children) RefreshSubtree(child->Owner());
}

void Scene::SetLive(Component& c, bool live) {
    c.live_ = live;
    stepped_[c.slot_] = live && c.IsAlive() ? 1 : 0;
    if (live && !c.started_) awaitingStart_ = true;
}

void Scene::MarkDead(Component& c) {
    if (!c.IsAlive()) return;
    c.MarkDead();
    // The live flag stays as it is, so Flush can tell whether OnDisable is still owed.
    stepped_[c.slot_] = 0;
    StructureChanged();
    routines_.StopAll(&c);
    dying_.push_back(&c);
    hasDead_ = true;
}

void Scene::MarkDead(SceneObject& object) {
    if (!object.IsAlive()) return;
    object.MarkDead();
    StructureChanged();
    hasDead_ = true;
    // The object's own components join the dying list before those of its children, so their last
    // hooks run first.
    for (auto& c : object.components_) MarkDead(*c);
    for (Transform* child : object.GetTransform().Children()) MarkDead(child->Owner());
}

void Scene::Destroy(SceneObject& object) { MarkDead(object); }
void Scene::Destroy(Component& component) { MarkDead(component); }

const std::vector<SceneObject*>& Scene::Tagged(std::string_view tag) const {
    auto kept =
        std::find_if(tagged_.begin(), tagged_.end(), [tag](const TagFound& t) { return t.tag == tag; });
    if (kept == tagged_.end()) kept = tagged_.insert(tagged_.end(), TagFound{std::string(tag), 0, {}});
    // A new entry has version 0 while the scene starts at 1, so its first use fills it. The
    // returned reference holds only until the entry is refilled or another tag is added.
    if (kept->version != version_) {
        kept->version = version_;
        kept->objects.clear();
        for (const auto& o : objects_)
            if (o->IsAlive() && o->tag_ == tag && o->ActiveInHierarchy()) kept->objects.push_back(o.get());
    }
    return kept->objects;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    const auto& all = Tagged(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const { return Tagged(tag); }

// Searched afresh on each call: SetName does not raise the version, so a kept answer could go
// stale.
SceneObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->IsAlive() && o->name_ == name && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->IsAlive() && !o->GetTransform().Parent()) out.push_back(o.get());
    return out;
}

std::size_t Scene::ObjectCount() const {
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->IsAlive(); }));
}

// The flag is read just before each call, so a component killed or disabled by an earlier callback
// is skipped.
template <class Fn>
void Scene::ForEachLive(Fn&& fn) {
    // Components added during the walk wait for the next frame.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (stepped_[i]) fn(*components_[i]);
}

void Scene::RunFixedSteps() {
    if (systems_.empty()) return;
    fixedAccumulator_ += Time::FrameTime();
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With steps of 0.02 s, a
    // 0.05 s frame runs two and carries 0.01 over; a 0.5 s frame runs eight and drops the
    // remaining 0.34.
    while (fixedAccumulator_ + 1e-9 >= Time::FixedStep && steps < MaxFixedSteps) {
        // Index loops: a contact handler may add a system (the tweens, on first use).
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(Time::FixedStep);
        fixedAccumulator_ -= Time::FixedStep;
        ++steps;
    }
    // A frame longer than the cap drops the backlog instead of spiralling.
    if (fixedAccumulator_ > Time::FixedStep) fixedAccumulator_ = 0.0;
}

void Scene::Step(double realSeconds) {
    Application::RunDispatched();
    Time::BeginFrame(realSeconds);
    RunFixedSteps();
    if (awaitingStart_) {
        // Cleared before the walk, so a component that goes live inside an OnStart raises it again
        // for the next frame.
        awaitingStart_ = false;
        ForEachLive([](Component& c) {
            if (!c.started_) {
                c.started_ = true;
                c.OnStart();
            }
        });
    }
    ForEachLive([](Component& c) {
        // A component that went live after the OnStart pass is skipped until it has had its
        // OnStart.
        if (c.started_) c.OnUpdate();
    });
    routines_.Tick();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Update();
    ForEachLive([](Component& c) {
        if (c.started_) c.OnLateUpdate();
    });
    Flush();
}

void Scene::Flush() {
    routines_.Sweep();
    if (!hasDead_) return;
    // OnDisable/OnDestroy may destroy more; run until nothing new dies.
    while (!dying_.empty()) {
        // Moved out so that deaths caused by these hooks collect in a fresh list for the next turn
        // of the loop.
        auto batch = std::move(dying_);
        dying_.clear();
        for (Component* c : batch) {
            if (c->live_) {
                c->live_ = false;
                c->OnDisable();
            }
            if (c->created_) c->OnDestroy();
        }
    }
    routines_.Sweep();
    // Cleared only after the hooks, as each death in them sets it again.
    hasDead_ = false;

    std::size_t kept = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->IsAlive()) continue;
        // Closes the gaps while keeping order: if slot 1 of four died, slots 2 and 3 become 1 and
        // 2, and their flags move along. It must come before the erase below, which frees the
        // components read here.
        c->slot_ = static_cast<std::uint32_t>(kept);
        components_[kept] = c;
        stepped_[kept] = stepped_[i];
        ++kept;
    }
    components_.resize(kept);
    stepped_.resize(kept);
    for (auto& o : objects_) {
        auto& list = o->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->IsAlive(); }),
                   list.end());
    }
    // Detach the dead from living parents before freeing; dead subtrees go together.
    for (auto& o : objects_)
        if (!o->IsAlive()) {
            Transform* parent = o->GetTransform().Parent();
            if (parent && parent->Owner().IsAlive()) o->GetTransform().DetachFromParent();
        }
    std::vector<std::unique_ptr<SceneObject>> dead;
    // Stable, because searches promise creation order. The dead leave the list before they are
    // freed, so a search made from a destructor does not meet them.
    auto split =
        std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return o->IsAlive(); });
    std::move(split, objects_.end(), std::back_inserter(dead));
    objects_.erase(split, objects_.end());
    // Cleared on all the dead before the first is freed, so none still points at a freed child.
    for (auto& o : dead) o->GetTransform().children_.clear();
    dead.clear();
}

void Scene::SendTrigger(SceneObject& target, SceneObject& other) {
    if (!target.IsAlive() || !target.ActiveInHierarchy()) return;
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component* c = target.components_[i].get();
        // Asks for created, not live, so a disabled component is told too. The next check ends the
        // delivery once a callback has destroyed either side.
        if (c->IsAlive() && c->created_) c->OnTrigger(other);
        if (!target.IsAlive() || !other.IsAlive()) return;
    }
}

// Reaches live components even before their OnStart, since the started flag is not asked.
void Scene::BroadcastFocus(bool focused) {
    ForEachLive([focused](Component& c) { c.OnFocus(focused); });
}

void Scene::BroadcastBackground(bool background) {
    ForEachLive([background](Component& c) { c.OnBackground(background); });
}

void Destroy(SceneObject& object) { object.GetScene().Destroy(object); }
void Destroy(Component& component) { component.GetScene().Destroy(component); }

}  // namespace engine
