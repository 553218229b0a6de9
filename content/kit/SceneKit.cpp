/*
 * Builds scene objects and fills in their components, so that content can be laid out in a few
 * calls. `Child` makes the object in its parent's scene, and the other helpers add one component
 * each to an object that already exists. They return references so that the caller can adjust
 * fields the parameters leave out.
 */
#include "content/kit/SceneKit.h"

#include "content/kit/ContentCache.h"
#include "engine/scene/Scene.h"

namespace tovira::content {

// The three values are local, so they are relative to `parent` and follow it when it moves, turns
// or scales.
engine::SceneObject& SceneKit::Child(engine::SceneObject& parent, std::string name, glm::vec3 position,
                                     glm::vec3 euler, glm::vec3 scale) {
    engine::SceneObject& o = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
    engine::Transform& t = o.GetTransform();
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(scale);
    return o;
}

// Mesh and material are shared, not cloned: writing to a material changes every renderer that was
// given the same one.
engine::MeshRenderer& SceneKit::AddMesh(engine::SceneObject& object, std::shared_ptr<engine::Mesh> mesh,
                                        std::shared_ptr<engine::Material> material) {
    auto& r = object.AddComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = std::move(material);
    return r;
}

engine::SpriteRenderer& SceneKit::AddSprite(engine::SceneObject& object,
                                            std::shared_ptr<engine::Sprite> sprite, engine::Color color,
                                            bool additive, engine::SpriteRenderer::Facing facing) {
    auto& r = object.AddComponent<engine::SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.color = color;
    r.additive = additive;
    r.facing = facing;
    return r;
}

// Copies each setting into the component, so one `Ripple` can be reused or altered for the next
// object without affecting this one.
RippleAnimation& SceneKit::AddRipple(engine::SceneObject& object, const Ripple& ripple) {
    auto& r = object.AddComponent<RippleAnimation>();
    r.playOnAwake = true;
    r.fromScale = ripple.fromScale;
    r.toScale = ripple.toScale;
    r.fromAlpha = ripple.fromAlpha;
    r.toAlpha = ripple.toAlpha;
    r.time = ripple.time;
    r.firstDelay = ripple.firstDelay;
    r.easeType = ripple.ease;
    r.isLoop = ripple.loop;
    r.loopPingPong = ripple.pingPong;
    r.completeDestroy = ripple.destroyAtEnd;
    r.completeActiveOff = ripple.hideAtEnd;
    return r;
}

TweenMove& SceneKit::AddMove(engine::SceneObject& object, glm::vec3 from, glm::vec3 to, float time,
                             engine::Ease::Type ease, bool loop, float delay) {
    auto& m = object.AddComponent<TweenMove>();
    m.playOnAwake = true;
    m.from = from;
    m.to = to;
    m.time = time;
    m.easeType = ease;
    m.isLoop = loop;
    m.loopPingPong = false;
    m.delay = delay;
    m.isLocal = true;
    // Puts the object at its start at once, so it does not show at its old place before the tween
    // first writes a position, for example during `delay`.
    object.GetTransform().SetLocalPosition(from);
    return m;
}

// Every caller gets the same object while the cache keeps its entry. After `ContentCache::Clear`
// the next call makes a new one, while renderers that hold the old material keep it alive.
std::shared_ptr<engine::Material> SceneKit::VertexColourMaterial() {
    // Nothing writes to it: ships, chests and debris only ever show their vertex colours.
    return ContentCache::Get<engine::Material>("material/vertex-colour", [] {
        return engine::Material::Create("vertex-colour", engine::colors::White,
                                        engine::Material::Shading::Lit);
    });
}

}  // namespace tovira::content
