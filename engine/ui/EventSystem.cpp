/*
 * Turns each frame's pointer and key state into calls on widgets. A press is resolved by a raycast
 * through the canvases and remembered either as a held widget or as a row of an open drop-down
 * list; the release then checks the same place again before it completes. Keys and typed text go
 * to the focused input field, provided it belongs to this scene. The two press records exclude
 * each other, and `Press` clears both before it sets one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// One active component that qualifies is enough, so a selectable catches presses even when its
// graphic has `raycastTarget` off.
bool IsTarget(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Selectable*>(c.get())) return true;
    }
    return false;
}

// Depth first, last child first, so the first hit is the topmost. An inactive object or an enabled
// group that lets presses through cuts off its whole subtree. The object's own rectangle is tested
// after its children, so a child lying outside its parent can still be hit.
SceneObject* HitIn(const Transform& t, glm::vec2 point) {
    SceneObject& o = t.Owner();
    if (!o.IsAlive() || !o.ActiveSelf()) return nullptr;
    for (const auto& c : o.Components())
        if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            if (group->IsAlive() && group->Enabled() && !group->blocksRaycasts) return nullptr;
    const auto& children = t.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (SceneObject* hit = HitIn(**it, point)) return hit;
    const RectTransform* rect = o.GetComponent<RectTransform>();
    return rect && IsTarget(o) && rect->Contains(point) ? &o : nullptr;
}

// Starts at the target itself and ignores whether the widget is interactable: a disabled button
// inside a larger widget is returned, and the press does not climb past it.
Selectable* HandlerOf(SceneObject& target) {
    for (Transform* t = &target.GetTransform(); t; t = t->Parent())
        for (Selectable* s : t->Owner().GetComponents<Selectable>())
            if (s->IsActiveAndEnabled()) return s;
    return nullptr;
}

}  // namespace

std::optional<glm::vec2> EventSystem::ScreenCentreOf(std::string_view name) const {
    for (RectTransform* rect : scene_.FindAll<RectTransform>()) {
        if (rect->Owner().Name() != name) continue;
        const glm::vec4 r = rect->CanvasRect();
        return Canvas::CanvasToScreen({r.x + r.z * 0.5f, r.y + r.w * 0.5f});
    }
    return std::nullopt;
}

EventSystem& EventSystem::Of(Scene& scene) {
    if (EventSystem* existing = scene.GetSystem<EventSystem>()) return *existing;
    return scene.AddSystem<EventSystem>(scene);
}

EventSystem::Hit EventSystem::Raycast(glm::vec2 point) const {
    std::vector<Canvas*> canvases = scene_.FindAll<Canvas>();
    // As drawn: a canvas inside another goes with its parent.
    std::erase_if(canvases, [](Canvas* c) {
        // A nested canvas is reached through the children of the outer one. Kept in this list, it
        // would also be tested as a root, by its own `sortingOrder`.
        const Transform* p = c->GetTransform().Parent();
        return p && p->Owner().GetComponentInParent<Canvas>() != nullptr;
    });
    // Stable, because the reverse walk below relies on the order of equals: with orders 0, 0, 1 it
    // visits the third canvas, then the second, then the first.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (SceneObject* target = HitIn((*it)->GetTransform(), point)) return {target, HandlerOf(*target)};
    return {};
}

// The focused field is shared by all scenes, so a field of another scene must be filtered out
// here.
InputField* EventSystem::FocusedField() const {
    // Looked up every frame for the edit keys: the field keeps track of itself.
    InputField* field = InputField::Focused();
    return field && &field->GetScene() == &scene_ && field->IsActiveAndEnabled() ? field : nullptr;
}

Selectable* EventSystem::PressedWidget() const { return pressed_.Get(); }

void EventSystem::TextTyped(std::string_view utf8) {
    if (InputField* field = FocusedField()) field->Type(std::string(utf8));
}

void EventSystem::Composition(std::string_view utf8) {
    if (InputField* field = FocusedField()) field->SetComposition(std::string(utf8));
}

void EventSystem::Update() {
    // Keys come before the pointer, so they reach the field that was focused when the frame began,
    // even if this frame's press ends its edit.
    EditKeys();
    // A tap shorter than a frame presses and releases in the same one.
    const glm::vec2 point = Canvas::ScreenToCanvas(Input::PointerPosition());
    if (Input::PointerPressed()) Press(point);
    if (Input::PointerReleased()) Release(point);
}

void EventSystem::Press(glm::vec2 point) {
    pressed_ = nullptr;
    listPressed_ = nullptr;
    const Hit hit = Raycast(point);
    // Done before the lists are looked at, so a press that an open list takes also ends the edit.
    if (InputField* field = FocusedField(); field && field != hit.selectable) field->Unfocus();

    for (Dropdown* dropdown : scene_.FindAll<Dropdown>()) {
        if (!dropdown->IsExpanded()) continue;
        if (const int option = dropdown->OptionAt(point); option >= 0) {
            listPressed_ = dropdown;
            listOption_ = option;
            return;
        }
        // A press on the open drop-down itself leaves the list open and goes on as a normal press;
        // the release then toggles it shut. Hiding it here would make that release open it again.
        if (hit.selectable != dropdown) {
            dropdown->Hide();
            return;
        }
    }

    Selectable* target = hit.selectable;
    if (!target || !target->IsInteractable()) return;
    pressed_ = target;
    target->pressed_ = true;
    target->OnPointerDown();
}

// The press may have begun on a list row, and then no widget is held: the option is set if the
// pointer is still over the same row, and otherwise the list stays open.
void EventSystem::Release(glm::vec2 point) {
    if (Dropdown* dropdown = listPressed_.Get()) {
        listPressed_ = nullptr;
        if (dropdown->IsExpanded() && dropdown->IsInteractable() && dropdown->OptionAt(point) == listOption_)
            dropdown->SetValue(listOption_);
        return;
    }
    Selectable* target = pressed_.Get();
    // Both pressed marks are cleared before `OnPointerUp`, so handlers it runs see the widget as
    // no longer held.
    pressed_ = nullptr;
    if (!target) return;
    target->pressed_ = false;
    const bool inside = Raycast(point).selectable == target;
    // One field is edited at a time.
    if (inside && dynamic_cast<InputField*>(target))
        for (InputField* field : scene_.FindAll<InputField>())
            if (field != target) field->Unfocus();
    target->OnPointerUp(inside);
}

void EventSystem::EditKeys() {
    InputField* field = FocusedField();
    if (!field) return;
    if (Input::KeyPressed(Key::Backspace)) field->Backspace();
    if (Input::KeyPressed(Key::Delete)) field->Delete();
    // `SetCaret` clamps, so moving left from 0 or right from the end leaves the caret in place.
    if (Input::KeyPressed(Key::Left)) field->SetCaret(field->Caret() - 1);
    if (Input::KeyPressed(Key::Right)) field->SetCaret(field->Caret() + 1);
    if (Input::KeyPressed(Key::Home)) field->SetCaret(0);
    if (Input::KeyPressed(Key::End))
        field->SetCaret(static_cast<int>(InputField::ToUtf32(field->GetText()).size()));
    // Last, so that other edit keys of the same frame still act: they do nothing or miss the edit
    // once the field has lost focus.
    if (Input::KeyPressed(Key::Return)) field->Unfocus();
}

}  // namespace engine
