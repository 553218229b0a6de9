/*
 * Turns a frame's input into calls on widgets: edit keys first, then the gamepad, then the
 * pointer. Raycast is the shared test of what lies at a point, and Press, Release and Reachable
 * decide by it, so pointer and gamepad agree on what is covered. The pressed and focused widgets
 * are kept between frames as `Ref`s, and each use fetches them again and checks for null. Press
 * records what was hit, and Release compares against it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

bool IsTarget(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        // A graphic with `raycastTarget` off does not rule the object out: a later component, such
        // as an enabled `Selectable`, can still make it a target.
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Selectable*>(c.get())) return true;
    }
    return false;
}

SceneObject* HitIn(const Transform& t, glm::vec2 point) {
    SceneObject& o = t.Owner();
    if (!o.IsAlive() || !o.ActiveSelf()) return nullptr;
    // Checked before the children, so returning here drops the whole subtree. A disabled group has
    // no effect.
    for (const auto& c : o.Components())
        if (auto* group = dynamic_cast<const CanvasGroup*>(c.get()))
            if (group->IsAlive() && group->Enabled() && !group->blocksRaycasts) return nullptr;
    // Children are tried before this object's own rectangle is tested, so a child that sticks out
    // of its parent can still be hit there.
    const auto& children = t.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (SceneObject* hit = HitIn(**it, point)) return hit;
    const RectTransform* rect = o.GetComponent<RectTransform>();
    return rect && IsTarget(o) && rect->Contains(point) ? &o : nullptr;
}

glm::vec2 CentreOf(const RectTransform& rect) {
    const glm::vec4 r = rect.CanvasRect();
    return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

// The ring's four bars, each a thin solid strip along one edge of a rectangle a little larger
// than the widget's.
void BuildRing(Scene& scene, SceneObject& ring) {
    constexpr float Margin = 14.0f;
    constexpr float Thickness = 8.0f;
    auto& frame = ring.AddComponent<RectTransform>();
    frame.anchorMin = {0, 0};
    frame.anchorMax = {1, 1};
    // With the anchors stretched over the parent, `sizeDelta` is added to the parent's size: a 200
    // × 100 widget gets a 228 × 128 ring, 14 units out on each side.
    frame.sizeDelta = {2 * Margin, 2 * Margin};
    struct Bar {
        glm::vec2 anchorMin, anchorMax, pivot, size;
    };
    // Top, bottom, left, right. Each pivot sits on the edge the bar is anchored to, so the
    // thickness grows inward from the frame.
    const Bar bars[] = {
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, Thickness}},
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, Thickness}},
        {{0, 0}, {0, 1}, {0, 0.5f}, {Thickness, 0}},
        {{1, 0}, {1, 1}, {1, 0.5f}, {Thickness, 0}},
    };
    for (const Bar& b : bars) {
        SceneObject& bar = scene.CreateObject("FocusRingBar", &ring.GetTransform());
        auto& rect = bar.AddComponent<RectTransform>();
        rect.anchorMin = b.anchorMin;
        rect.anchorMax = b.anchorMax;
        rect.pivot = b.pivot;
        rect.sizeDelta = b.size;
        auto& image = bar.AddComponent<Image>();
        image.color = Color(1.0f, 0.84f, 0.25f, 1.0f);
        // The bars are descendants of the focused widget and lie around it. As targets they would
        // take presses meant for its neighbours, and HandlerOf would pass those to the focused
        // widget.
        image.raycastTarget = false;
    }
}

// Climbs from the target itself to the root. Interactability is not asked here, so a widget that
// refuses input is still returned and the press stops at it instead of reaching a parent.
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
        // Asking from the parent keeps the canvas itself out of the search. Nested canvases are
        // reached through their parent's children, so their own `sortingOrder` plays no part here.
        const Transform* p = c->GetTransform().Parent();
        return p && p->Owner().GetComponentInParent<Canvas>() != nullptr;
    });
    // The sort must be stable, because the reversed walk below relies on it for ties: orders 0, 0,
    // 5 are visited as 5, the second 0, then the first 0.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (SceneObject* target = HitIn((*it)->GetTransform(), point)) return {target, HandlerOf(*target)};
    return {};
}

InputField* EventSystem::FocusedField() const {
    // Looked up every frame for the edit keys: the field keeps track of itself.
    InputField* field = InputField::Focused();
    // The focused field is shared by all scenes, so one that belongs to another scene is left out.
    return field && &field->GetScene() == &scene_ && field->IsActiveAndEnabled() ? field : nullptr;
}

Selectable* EventSystem::PressedWidget() const { return pressed_.Get(); }

Selectable* EventSystem::FocusedWidget() const {
    Selectable* s = focused_.Get();
    return s && Reachable(*s) ? s : nullptr;
}

// A press at its centre would go to it: active, interactable and not under a dialog.
bool EventSystem::Reachable(Selectable& s) const {
    if (!s.navigable || !s.IsActiveAndEnabled() || !s.IsInteractable()) return false;
    const RectTransform* rect = s.Owner().GetComponent<RectTransform>();
    if (!rect || rect->Size().x <= 0 || rect->Size().y <= 0) return false;
    // A label over the centre does no harm, since HandlerOf climbs from it back to this widget. A
    // child with its own enabled `Selectable` there makes this one unreachable.
    return Raycast(CentreOf(*rect)).selectable == &s;
}

void EventSystem::Focus(Selectable* s) {
    focused_ = s;
    SceneObject* ring = ring_.Get();
    if (!s) {
        if (ring) ring->SetActive(false);
        return;
    }
    // The ring lives under the focused widget, so that it moves, fades and goes with it.
    if (ring && ring->GetTransform().Parent() != &s->Owner().GetTransform()) {
        Destroy(*ring);
        ring = nullptr;
    }
    // Reached with null when there was no ring or the old one hung under another widget. A ring
    // already under this widget is just switched on again.
    if (!ring) {
        ring = &scene_.CreateObject("FocusRing", &s->Owner().GetTransform());
        BuildRing(scene_, *ring);
        ring_ = ring;
    }
    ring->SetActive(true);
}

void EventSystem::Navigate() {
    const std::pair<Key, glm::vec2> directions[] = {
        {Key::PadLeft, {-1, 0}}, {Key::PadRight, {1, 0}}, {Key::PadUp, {0, 1}}, {Key::PadDown, {0, -1}}};
    // One direction is kept per frame, and the last match in the list wins: left and up together
    // move up.
    std::optional<glm::vec2> direction;
    for (const auto& [key, d] : directions)
        if (Input::KeyPressed(key)) direction = d;
    const bool click = Input::KeyPressed(Key::PadA);
    // Done before the early return below, so the ring disappears even in a frame without pad
    // input.
    Selectable* current = FocusedWidget();
    if (!current && focused_.Get()) Focus(nullptr);  // covered by a dialog, or switched off
    if (!direction && !click) return;

    std::vector<Selectable*> reachable;
    for (Selectable* s : scene_.FindAll<Selectable>())
        if (Reachable(*s)) reachable.push_back(s);
    if (!current) {
        // The first press shows where the focus is: the highest widget, the leftmost of a row.
        Selectable* first = nullptr;
        glm::vec2 best{0};
        for (Selectable* s : reachable) {
            const glm::vec2 c = CentreOf(*s->Owner().GetComponent<RectTransform>());
            // Centres within one unit in height count as one row: with the best at (300, 500), a
            // widget at (100, 500.4) is not higher but is further left, so it takes over.
            if (!first || c.y > best.y + 1.0f || (std::abs(c.y - best.y) <= 1.0f && c.x < best.x)) {
                first = s;
                best = c;
            }
        }
        // With nothing reachable this is null, which leaves the ring hidden. A click in this frame
        // is used up by showing the focus.
        Focus(first);
        return;
    }
    // A click wins over a direction pressed in the same frame. Both halves run at once and
    // `pressed_` stays untouched, so a pointer press in progress is not disturbed.
    if (click) {
        current->OnPointerDown();
        current->OnPointerUp(true);
        return;
    }
    // The nearest widget ahead, a sideways step counting double, so that the d-pad keeps to
    // a row or a column.
    const glm::vec2 from = CentreOf(*current->Owner().GetComponent<RectTransform>());
    Selectable* next = nullptr;
    float nextScore = 0;
    for (Selectable* s : reachable) {
        if (s == current) continue;
        const glm::vec2 d = CentreOf(*s->Owner().GetComponent<RectTransform>()) - from;
        const float ahead = d.x * direction->x + d.y * direction->y;
        // Drops widgets behind or level with the current one, which would otherwise win with a
        // small or negative score.
        if (ahead <= 1.0f) continue;
        const float aside = std::abs(d.x * direction->y - d.y * direction->x);
        // Pressing right, a widget at offset (300, 0) scores 300 and one at (100, 150) scores 100
        // + 2 × 150 = 400, so the farther one in the same row is chosen.
        const float score = ahead + 2.0f * aside;
        if (!next || score < nextScore) {
            next = s;
            nextScore = score;
        }
    }
    if (next) Focus(next);
}

void EventSystem::TextTyped(std::string_view utf8) {
    if (InputField* field = FocusedField()) field->Type(std::string(utf8));
}

void EventSystem::Composition(std::string_view utf8) {
    if (InputField* field = FocusedField()) field->SetComposition(std::string(utf8));
}

void EventSystem::Update() {
    // Runs before Press, so this frame's keys go to the field that was focused before the pointer
    // moved the focus.
    EditKeys();
    Navigate();
    // A tap shorter than a frame presses and releases in the same one.
    const glm::vec2 point = Canvas::ScreenToCanvas(Input::PointerPosition());
    if (Input::PointerPressed()) Press(point);
    if (Input::PointerReleased()) Release(point);
}

void EventSystem::Press(glm::vec2 point) {
    pressed_ = nullptr;
    listPressed_ = nullptr;
    const Hit hit = Raycast(point);
    // A press on the focused field itself keeps its edit going. Any other hit, or none, ends it,
    // even if a list row takes the press below.
    if (InputField* field = FocusedField(); field && field != hit.selectable) field->Unfocus();

    for (Dropdown* dropdown : scene_.FindAll<Dropdown>()) {
        if (!dropdown->IsExpanded()) continue;
        // Raycast does not know the open lists, so their rows are tested here first. Returning
        // keeps the press from the widget underneath.
        if (const int option = dropdown->OptionAt(point); option >= 0) {
            listPressed_ = dropdown;
            listOption_ = option;
            return;
        }
        // A press on the drop-down itself goes on as a normal press, and its OnPointerUp closes
        // the list. Hiding it here would make that release open it again.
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

void EventSystem::Release(glm::vec2 point) {
    if (Dropdown* dropdown = listPressed_.Get()) {
        listPressed_ = nullptr;
        // The list may have closed or been disabled since the press, so both are checked again.
        // Pressing row 2 and releasing on row 3 leaves the value alone.
        if (dropdown->IsExpanded() && dropdown->IsInteractable() && dropdown->OptionAt(point) == listOption_)
            dropdown->SetValue(listOption_);
        return;
    }
    Selectable* target = pressed_.Get();
    pressed_ = nullptr;
    if (!target) return;
    target->pressed_ = false;
    // Decided by Raycast and not by the rectangle alone, so a release where something now covers
    // the widget counts as outside.
    const bool inside = Raycast(point).selectable == target;
    // One field is edited at a time.
    if (inside && dynamic_cast<InputField*>(target))
        for (InputField* field : scene_.FindAll<InputField>())
            if (field != target) field->Unfocus();
    // Called for a release outside too, with false, so each widget still alive that got
    // OnPointerDown from Press also hears of its end.
    target->OnPointerUp(inside);
}

void EventSystem::EditKeys() {
    InputField* field = FocusedField();
    if (!field) return;
    if (Input::KeyPressed(Key::Backspace)) field->Backspace();
    if (Input::KeyPressed(Key::Delete)) field->Delete();
    // SetCaret clamps, so stepping left from 0 or right from the end stays put.
    if (Input::KeyPressed(Key::Left)) field->SetCaret(field->Caret() - 1);
    if (Input::KeyPressed(Key::Right)) field->SetCaret(field->Caret() + 1);
    if (Input::KeyPressed(Key::Home)) field->SetCaret(0);
    // The caret counts code points, not bytes: for "né", three bytes in UTF-8, End moves it to 2.
    if (Input::KeyPressed(Key::End))
        field->SetCaret(static_cast<int>(InputField::ToUtf32(field->GetText()).size()));
    if (Input::KeyPressed(Key::Return)) field->Unfocus();
}

}  // namespace engine
