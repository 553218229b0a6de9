#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

using WorldShape = TriggerVolume::WorldShape;

bool BoundsOverlap(const WorldShape& a, const WorldShape& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool SphereMeetsBox(const WorldShape& sphere, const WorldShape& box) {
    const glm::vec3 closest = glm::clamp(sphere.centre, box.min, box.max);
    const glm::vec3 d = sphere.centre - closest;
    return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

// Distance along a unit ray to where it enters the box; the box must not hold the origin.
bool RayEntersBox(const glm::vec3& origin, const glm::vec3& dir, const WorldShape& box, float& distance) {
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (dir[i] == 0.0f) {
            if (origin[i] < box.min[i] || origin[i] > box.max[i]) return false;
            continue;
        }
        float t0 = (box.min[i] - origin[i]) / dir[i];
        float t1 = (box.max[i] - origin[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    // Entering behind the origin: the box holds it or lies behind.
    if (enter < 0.0f || enter > exit) return false;
    distance = enter;
    return true;
}

bool RayEntersSphere(const glm::vec3& origin, const glm::vec3& dir, const WorldShape& sphere,
                     float& distance) {
    const glm::vec3 m = origin - sphere.centre;
    const float c = glm::dot(m, m) - sphere.radius * sphere.radius;
    if (c < 0.0f) return false;  // holds the origin
    const float b = glm::dot(m, dir);
    if (b > 0.0f) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    distance = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

}  // namespace

PhysicsWorld::~PhysicsWorld() {
    for (Proxy& p : proxies_)
        if (p.volume) {
            p.volume->world_ = nullptr;
            p.volume->proxy_ = TriggerVolume::NoProxy;
        }
    for (PhysicsBody* b : bodies_) {
        b->world_ = nullptr;
        b->slot_ = PhysicsBody::NoSlot;
    }
}

void PhysicsWorld::Add(TriggerVolume& volume) {
    if (volume.world_) return;
    volume.world_ = this;
    volume.proxy_ = proxies_.size();
    // A fresh id each time it joins, so a volume enabled again reports its overlaps anew.
    if (nextId_ == 0) nextId_ = 1;
    volume.id_ = nextId_++;
    Proxy p;
    p.volume = &volume;
    p.id = volume.id_;
    proxies_.push_back(p);
}

void PhysicsWorld::Remove(TriggerVolume& volume) {
    if (volume.world_ != this) return;
    Proxy& p = proxies_[volume.proxy_];
    p.volume = nullptr;
    p.live = false;
    ++removed_;
    volume.world_ = nullptr;
    volume.proxy_ = TriggerVolume::NoProxy;
}

void PhysicsWorld::Add(PhysicsBody& body) {
    if (body.world_) return;
    body.world_ = this;
    body.slot_ = bodies_.size();
    bodies_.push_back(&body);
}

void PhysicsWorld::Remove(PhysicsBody& body) {
    if (body.world_ != this) return;
    PhysicsBody* last = bodies_.back();
    bodies_[body.slot_] = last;
    last->slot_ = body.slot_;
    bodies_.pop_back();
    body.world_ = nullptr;
    body.slot_ = PhysicsBody::NoSlot;
}

bool PhysicsWorld::TakesPart(const TriggerVolume& volume) {
    return volume.IsActiveAndEnabled() && volume.Owner().ActiveInHierarchy();
}

void PhysicsWorld::FixedStep(float dt) {
    // Integration runs no game code, so the list cannot change under it.
    for (PhysicsBody* body : bodies_)
        if (body->IsActiveAndEnabled()) body->Integrate(dt);
    UpdateProxies();
    SortProxies();
    FindPairs();
    Dispatch();
}

void PhysicsWorld::UpdateProxies() {
    if (removed_ > 0) {
        std::erase_if(proxies_, [](const Proxy& p) { return p.volume == nullptr; });
        removed_ = 0;
    }
    for (Proxy& p : proxies_) {
        p.live = TakesPart(*p.volume);
        if (p.live) p.shape = p.volume->ComputeWorldShape();
    }
}

void PhysicsWorld::SortProxies() {
    // Objects move little between steps: insertion sort on last step's order is nearly a
    // single pass. Past a budget of moves the order has changed too much (a new course, a
    // first step), and a full sort is cheaper.
    const std::size_t n = proxies_.size();
    const std::size_t budget = 4 * n + 64;
    std::size_t moves = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (proxies_[i].shape.min.z >= proxies_[i - 1].shape.min.z) continue;
        const Proxy p = proxies_[i];
        std::size_t j = i;
        for (; j > 0 && proxies_[j - 1].shape.min.z > p.shape.min.z; --j) proxies_[j] = proxies_[j - 1];
        proxies_[j] = p;
        moves += i - j;
        if (moves > budget) {
            std::sort(proxies_.begin(), proxies_.end(),
                      [](const Proxy& a, const Proxy& b) { return a.shape.min.z < b.shape.min.z; });
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) proxies_[i].volume->proxy_ = i;
}

void PhysicsWorld::FindPairs() {
    overlaps_.clear();
    pairsTested_ = 0;
    const std::size_t n = proxies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Proxy& a = proxies_[i];
        if (!a.live) continue;
        const float maxZ = a.shape.max.z;
        // Sorted by min.z: the first proxy that starts past a's end ends the candidates.
        for (std::size_t j = i + 1; j < n && proxies_[j].shape.min.z <= maxZ; ++j) {
            const Proxy& b = proxies_[j];
            if (!b.live) continue;
            ++pairsTested_;
            if (!Overlaps(a.shape, b.shape)) continue;
            if (&a.volume->Owner() == &b.volume->Owner()) continue;
            Pair pair;
            pair.key = PairKey(a.id, b.id);
            pair.a = a.id < b.id ? a.volume : b.volume;
            pair.b = a.id < b.id ? b.volume : a.volume;
            overlaps_.push_back(pair);
        }
    }
}

void PhysicsWorld::Dispatch() {
    std::sort(overlaps_.begin(), overlaps_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    previous_.swap(contacts_);
    contacts_.clear();
    entered_.clear();
    std::size_t k = 0;
    for (const Pair& pair : overlaps_) {
        while (k < previous_.size() && previous_[k] < pair.key) ++k;
        if (k == previous_.size() || previous_[k] != pair.key) entered_.push_back(pair);
        contacts_.push_back(pair.key);
    }
    // Deliveries run game code, which may destroy, deactivate or disable any volume, or add
    // new ones (those join on the next step). Volumes are freed only at the end of the frame,
    // so the pointers held here stay valid; whether they still take part is asked each time.
    for (const Pair& pair : entered_) {
        if (!TakesPart(*pair.a) || !TakesPart(*pair.b)) continue;
        SceneObject& a = pair.a->Owner();
        SceneObject& b = pair.b->Owner();
        a.GetScene().SendTrigger(a, b);
        if (!TakesPart(*pair.a) || !TakesPart(*pair.b)) continue;
        b.GetScene().SendTrigger(b, a);
    }
}

bool PhysicsWorld::Overlaps(const WorldShape& a, const WorldShape& b) {
    if (!BoundsOverlap(a, b)) return false;
    const bool aSphere = a.shape == TriggerVolume::Shape::Sphere;
    const bool bSphere = b.shape == TriggerVolume::Shape::Sphere;
    if (aSphere && bSphere) {
        const glm::vec3 d = a.centre - b.centre;
        const float r = a.radius + b.radius;
        return glm::dot(d, d) <= r * r;
    }
    if (aSphere) return SphereMeetsBox(a, b);
    if (bSphere) return SphereMeetsBox(b, a);
    return true;
}

std::optional<PhysicsWorld::RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin,
                                                              const glm::vec3& direction,
                                                              float maxDistance) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    const glm::vec3 dir = direction / length;
    std::optional<RaycastHit> best;
    for (const Proxy& p : proxies_) {
        if (!p.volume || !TakesPart(*p.volume)) continue;
        const WorldShape shape = p.volume->ComputeWorldShape();
        float distance = 0.0f;
        const bool met = shape.shape == TriggerVolume::Shape::Sphere
                             ? RayEntersSphere(origin, dir, shape, distance)
                             : RayEntersBox(origin, dir, shape, distance);
        if (!met || distance > maxDistance || (best && distance >= best->distance)) continue;
        best = RaycastHit{&p.volume->Owner(), p.volume, distance, origin + dir * distance};
    }
    return best;
}

}  // namespace engine
