#pragma once

#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneSystem.h"

namespace engine {

class Dropdown;
class InputField;
class Scene;
class SceneObject;
class Selectable;

/// Hands the pointer and the keyboard to the user interface, once per frame (as a scene
/// system: after the routines, before `OnLateUpdate`, whatever the time scale). Every canvas
/// adds one to its scene; the window backend reaches it with `Of` to pass typed text on.
///
/// Presses: the pointer (screen pixels, y up) is taken to canvas space and meets the topmost
/// raycast target under it, in the reverse of the drawing order: canvases from the highest
/// `sortingOrder` down (the later one first among equals), and inside a canvas later
/// siblings before earlier ones and children before their parent. A raycast target is an
/// object whose `RectTransform` holds the point and which has an enabled `Graphic` with
/// `raycastTarget`, or an enabled `Selectable`. A `CanvasGroup` with `blocksRaycasts` false
/// lets presses through its whole subtree.
///
/// The press then belongs to the nearest enabled `Selectable` on the target or above it.
/// When that one is not interactable (itself or through a canvas group), or there is none,
/// the press is taken and nothing happens: a disabled button or a bare panel still shields
/// what lies behind it. Press and release over the same widget complete it (a click).
///
/// Editing: releasing a press on an input field focuses it; a press anywhere else ends its
/// edit. While a field is focused, Backspace and Delete erase, Left, Right, Home and End
/// move the caret, and Return ends the edit; `TextTyped` and `Composition` bring text in.
///
/// Gamepad focus: the d-pad (`Key::PadLeft` … `Key::PadDown`) moves a focus ring to the
/// nearest widget in that direction among those a press could reach (what a dialog covers
/// cannot be focused), and `Key::PadA` clicks the focused one. The first pad press only shows
/// the ring, on the highest widget. Widgets with `navigable` false are never focused.
///
/// An open drop-down's list lies over everything: releasing over the row a press began on
/// picks that option; a press outside the list and the drop-down closes the list and goes
/// no further.
class EventSystem : public SceneSystem {
public:
    explicit EventSystem(Scene& scene) : scene_(scene) {}

    /// The scene's event system, added on first use.
    static EventSystem& Of(Scene& scene);

    struct Hit {
        /// The topmost raycast target, or null when the point meets none.
        SceneObject* target = nullptr;
        /// The widget a press there would go to (it may be not interactable), or null.
        Selectable* selectable = nullptr;
    };
    /// What a press at `canvasPoint` would meet (the open drop-down lists aside).
    Hit Raycast(glm::vec2 canvasPoint) const;

    /// The centre of the active widget named `name` (an object with a `RectTransform`), in
    /// screen pixels (y up): where a player would tap it. Nothing when no active object of
    /// that name has a rectangle.
    std::optional<glm::vec2> ScreenCentreOf(std::string_view name) const;

    /// Text committed by the keyboard or the input method, for the focused field.
    void TextTyped(std::string_view utf8);
    /// The input method's text still being composed (empty when it is done or cancelled).
    void Composition(std::string_view utf8);
    /// The input field being edited, or null. The backend shows its text input while one is.
    InputField* FocusedField() const;
    /// The widget held down by the pointer, or null.
    Selectable* PressedWidget() const;
    /// The widget the gamepad's focus is on while it can be reached, or null.
    Selectable* FocusedWidget() const;
    /// The ring drawn around the focused widget, or null while there is none.
    SceneObject* FocusRing() const { return ring_.Get(); }

    void Update() override;

private:
    void Press(glm::vec2 point);
    void Release(glm::vec2 point);
    void EditKeys();
    void Navigate();
    bool Reachable(Selectable& s) const;
    void Focus(Selectable* s);

    Scene& scene_;
    Ref<Selectable> pressed_;
    Ref<Dropdown> listPressed_;  // the drop-down whose open list the press began on
    int listOption_ = -1;
    Ref<Selectable> focused_;
    Ref<SceneObject> ring_;
};

}  // namespace engine
