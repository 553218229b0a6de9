/*
 * Runs the tweens of a scene on game time. The starting methods each fill a record and pass it to
 * Add, which numbers and queues it; Update measures the time since its last call and gives it to
 * Advance, which spends it on the delay and then on passes, and Apply writes or reports each
 * value. Stopping only sets a record's done flag, and Update erases flagged and stale records at
 * its end, so callbacks may stop or start tweens while the list is being walked.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Game time is a sum of frame times and durations come as floats (0.2f is a little above
// 0.2): a pass of exactly N frames must still end on the Nth.
constexpr double TimeEpsilon = 1e-6;
}  // namespace

TweenSystem& TweenSystem::Of(Scene& scene) {
    if (auto* system = scene.GetSystem<TweenSystem>()) return *system;
    return scene.AddSystem<TweenSystem>();
}

// Starting from the current game time keeps a system made late in a run from counting all the time
// before it as its first step.
TweenSystem::TweenSystem() : lastGameTime_(Time::GameTime()) {}

TweenSystem::Handle TweenSystem::Value(SceneObject& target, float from, float to,
                                       std::function<void(float)> onUpdate, TweenSettings settings) {
    auto tween = std::make_unique<Tween>();
    tween->kind = Kind::Float;
    tween->target = Ref<SceneObject>(target);
    tween->settings = std::move(settings);
    tween->from = glm::vec4(from, 0.0f, 0.0f, 0.0f);
    tween->to = glm::vec4(to, 0.0f, 0.0f, 0.0f);
    tween->onFloat = std::move(onUpdate);
    return Add(std::move(tween));
}

TweenSystem::Handle TweenSystem::Value(SceneObject& target, const glm::vec4& from, const glm::vec4& to,
                                       std::function<void(const glm::vec4&)> onUpdate,
                                       TweenSettings settings) {
    auto tween = std::make_unique<Tween>();
    tween->kind = Kind::Colour;
    tween->target = Ref<SceneObject>(target);
    tween->settings = std::move(settings);
    tween->from = from;
    tween->to = to;
    tween->onColor = std::move(onUpdate);
    return Add(std::move(tween));
}

TweenSystem::Handle TweenSystem::ScaleTo(SceneObject& target, const glm::vec3& scale,
                                         TweenSettings settings) {
    auto tween = std::make_unique<Tween>();
    tween->kind = Kind::Scale;
    tween->target = Ref<SceneObject>(target);
    tween->settings = std::move(settings);
    // The start value is left open here; Advance reads it from the object when the delay is over.
    tween->to = glm::vec4(scale, 0.0f);
    return Add(std::move(tween));
}

TweenSystem::Handle TweenSystem::MoveTo(SceneObject& target, const glm::vec3& position, Space space,
                                        TweenSettings settings) {
    auto tween = std::make_unique<Tween>();
    tween->kind = Kind::Move;
    tween->space = space;
    tween->target = Ref<SceneObject>(target);
    tween->settings = std::move(settings);
    tween->to = glm::vec4(position, 0.0f);
    return Add(std::move(tween));
}

TweenSystem::Handle TweenSystem::Add(std::unique_ptr<Tween> tween) {
    tween->id = nextId_++;
    // Noted now so that IsStale can tell a tween that never had a listener from one whose listener
    // has been destroyed.
    tween->hasListener = !(tween->settings.listener == Ref<Component>());
    // Like a routine's wait, a tween's time starts after the frame it was made in.
    tween->startFrame = Time::FrameCount();
    // A new scale or move replaces the earlier one on the same object at once, even if it has a
    // delay of its own; two would overwrite each other every frame. The replaced tween's
    // onComplete is not called. Local and world moves count as the same kind, and value tweens are
    // left to run side by side.
    if (tween->kind == Kind::Scale || tween->kind == Kind::Move)
        for (auto& t : tweens_)
            if (t->kind == tween->kind && t->target == tween->target) t->done = true;
    // Taken before the move below, which leaves the pointer empty.
    const Handle handle{tween->id};
    tweens_.push_back(std::move(tween));
    return handle;
}

// Does not call onComplete or put the value back; a handle whose tween has gone matches nothing.
void TweenSystem::Stop(Handle handle) {
    for (auto& t : tweens_)
        if (t->id == handle.id) t->done = true;
}

void TweenSystem::StopAll(SceneObject& target) {
    const Ref<SceneObject> ref(target);
    for (auto& t : tweens_)
        if (t->target == ref) t->done = true;
}

bool TweenSystem::IsRunning(Handle handle) const {
    for (const auto& t : tweens_)
        if (t->id == handle.id) return !t->done && !IsStale(*t);
    return false;
}

std::size_t TweenSystem::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [this](const auto& t) { return !t->done && !IsStale(*t); }));
}

std::size_t TweenSystem::RunningCount(SceneObject& target) const {
    const Ref<SceneObject> ref(target);
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& t) {
        return t->target == ref && !t->done && !IsStale(*t);
    }));
}

bool TweenSystem::IsStale(const Tween& tween) const {
    return !tween.target || (tween.hasListener && !tween.settings.listener);
}

void TweenSystem::Update() {
    const double now = Time::GameTime();
    // Game time falls when the clock is reset; that counts as no time passed, and the next update
    // measures from the new value.
    const double dt = std::max(0.0, now - lastGameTime_);
    lastGameTime_ = now;
    const std::uint64_t frame = Time::FrameCount();
    if (dt > 0.0) {
        // Index loop: callbacks may start tweens, which wait for the next frame.
        for (std::size_t i = 0; i < tweens_.size(); ++i) {
            // The record is held by pointer, so this reference survives a callback that grows the
            // list.
            Tween& tween = *tweens_[i];
            if (tween.done) continue;
            if (IsStale(tween)) {
                tween.done = true;
                continue;
            }
            // An inactive object pauses its tween, delay included. The time missed is not made up
            // later, as lastGameTime_ has already moved on.
            if (tween.startFrame == frame || !tween.target->ActiveInHierarchy()) continue;
            Advance(tween, dt);
        }
    }
    std::erase_if(tweens_, [this](const auto& t) { return t->done || IsStale(*t); });
}

void TweenSystem::Advance(Tween& tween, double dt) {
    const TweenSettings& s = tween.settings;
    if (!tween.begun) {
        tween.waited += dt;
        if (tween.waited + TimeEpsilon < s.delay) return;
        tween.begun = true;
        // What the last frame overran the delay by goes into the first pass: a delay of 0.5 with
        // frames of 0.25 and 0.375 leaves 0.125.
        dt = std::max(0.0, tween.waited - static_cast<double>(s.delay));
        // Scale and move tweens start from wherever the object is once the delay is over.
        Transform& transform = tween.target->GetTransform();
        if (tween.kind == Kind::Scale) tween.from = glm::vec4(transform.LocalScale(), 0.0f);
        if (tween.kind == Kind::Move)
            tween.from = glm::vec4(
                tween.space == Space::Local ? transform.LocalPosition() : transform.Position(), 0.0f);
    }
    tween.passTime += dt;
    const double time = s.time;
    while (true) {
        if (time > 0.0 && tween.passTime + TimeEpsilon < time) {
            Apply(tween, tween.passTime / time);
            return;
        }
        // Each finished pass lands exactly on its end value before the next begins. A false result
        // means a callback stopped the tween or its object or listener is gone, so neither the
        // loop nor onComplete may follow.
        if (!Apply(tween, 1.0)) return;
        ++tween.passes;
        // A loopCount of 0, or a negative one other than Forever, still runs one pass.
        const bool lastPass =
            s.loop == TweenSettings::Loop::None ||
            (s.loopCount != TweenSettings::Forever && tween.passes >= std::max(1, s.loopCount));
        if (lastPass) {
            // Set before the callback, so IsRunning is already false inside onComplete.
            tween.done = true;
            if (s.onComplete) s.onComplete();
            return;
        }
        if (s.loop == TweenSettings::Loop::PingPong) tween.backwards = !tween.backwards;
        if (time <= 0.0) {
            // A pass of no length: one per frame, or an endless loop would never return.
            tween.passTime = 0.0;
            return;
        }
        // The remainder carries over, so one long frame can finish several passes: with a time of
        // 0.25 and a step of 0.6, two passes end and the third is applied at 0.1 / 0.25 = 0.4. The
        // floor at 0 covers a pass that ended early within TimeEpsilon.
        tween.passTime = std::max(0.0, tween.passTime - time);
    }
}

bool TweenSystem::Apply(Tween& tween, double progress) {
    SceneObject* target = tween.target.Get();
    if (!target) {
        tween.done = true;
        return false;
    }
    // Mirrored before easing, so the way back retraces the way there: with EaseInQuad, a backward
    // pass at 0.25 is eased at 0.75 and gives 0.5625.
    const float along = static_cast<float>(tween.backwards ? 1.0 - progress : progress);
    const float eased = Ease::Evaluate(tween.settings.ease, along);
    const glm::vec4 value = tween.from + (tween.to - tween.from) * eased;
    switch (tween.kind) {
        case Kind::Float:
            if (tween.onFloat) tween.onFloat(value.x);
            break;
        case Kind::Colour:
            if (tween.onColor) tween.onColor(value);
            break;
        case Kind::Scale:
            target->GetTransform().SetLocalScale(glm::vec3(value));
            break;
        case Kind::Move:
            if (tween.space == Space::Local)
                target->GetTransform().SetLocalPosition(glm::vec3(value));
            else
                target->GetTransform().SetPosition(glm::vec3(value));
            break;
    }
    // Checked again because the callback above may have stopped this tween or destroyed what it
    // depends on.
    return !tween.done && !IsStale(tween);
}

}  // namespace engine
